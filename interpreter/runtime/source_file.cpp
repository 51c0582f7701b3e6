#include "interpreter/runtime/source_file.h"

#include <ruby/encoding.h>

#include <cstdint>
#include <cstdio>

#include "interpreter/port/regular_file.h"

#include "interpreter/runtime/protected_try.h"

namespace kestrel {
namespace {

// The length as a file position, or -1 when it cannot be taken or leaves no
// room for the terminating NUL in a signed 32-bit size.
long FileLength(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    if (length < 0 || length >= INT32_MAX)
        return -1;
    return length;
}

struct NewString {
    long capacity;
    VALUE made;
};

VALUE NewStringBody(VALUE argument)
{
    NewString* string = reinterpret_cast<NewString*>(argument);
    string->made = rb_enc_associate(rb_str_buf_new(string->capacity), rb_utf8_encoding());
    return Qnil;
}

// A String with room for `length` bytes, or Qnil when the interpreter has no
// memory for it (the open file is still to be closed: nothing may leave here).
VALUE NewSourceString(long length)
{
    NewString string{length, Qnil};
    return ProtectedTry(NewStringBody, reinterpret_cast<VALUE>(&string)) ? string.made : Qnil;
}

}  // namespace

SourceFile ReadSourceFile(const char* path, VALUE* buffer)
{
    *buffer = Qnil;
    std::FILE* file = OpenRegularFile(path);
    if (file == nullptr)
        return SourceFile::CannotOpen;

    long length = FileLength(file);
    VALUE text = length > 0 ? NewSourceString(length) : Qnil;
    std::size_t read = 0;
    if (text != Qnil) {
        // Text mode may give fewer bytes than the length (CR LF turned into
        // LF): the String ends after the bytes read. The rest is never read,
        // so it is not cleared first: that would be one more pass over a
        // large file.
        read = std::fread(RSTRING_PTR(text), 1, static_cast<std::size_t>(length), file);
        rb_str_set_len(text, static_cast<long>(read));
    }
    std::fclose(file);

    if (read == 0)
        return SourceFile::CannotRead;
    *buffer = text;
    return SourceFile::Read;
}

}  // namespace kestrel
