#include "interpreter/console/terminate_errors.h"

#include <ruby.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/console/console_output.h"
#include "interpreter/runtime/protected_try.h"

namespace kestrel {
namespace {

// The cleanup runs on the game's thread only.
//
// The interpreter runs each at_exit block with the last failure still in $!,
// so that every later failure has the one before it as its cause, and its
// report repeats the whole report before it at its end. A report is what the
// interpreter's error printer writes for one exception: its writes come with
// no Ruby code running (the source the interpreter gives is the one it gives
// when the cleanup begins) and with that exception in $!. When the exception
// of the report before is among its causes, the lines that may begin that
// repeat are held back, and left out when the report ends with the whole
// report before; everything else is written as it comes.
std::string g_line;                      // the line being written
VALUE g_reported = Qundef;               // the exception of the report being written, if any
bool g_mayRepeat = false;                // the exception of the report before is among its causes
std::vector<std::string> g_reportLines;  // its lines so far
std::size_t g_held = 0;                  // how many of the last ones are held back
VALUE g_previous = Qundef;               // the exception of the report before
std::vector<std::string> g_previousLines;
const char* g_noCodeRunning = nullptr;   // rb_sourcefile() outside Ruby code
ID g_cause = 0;

void WriteLine(const std::string& line)
{
    WriteErrorLine("", line.data(), line.size());
}

// The exception's own cause, read as the interpreter keeps it (the method
// `cause` may be anything).
VALUE CauseOf(VALUE exception)
{
    if (RB_SPECIAL_CONST_P(exception))
        return Qnil;
    return rb_attr_get(exception, g_cause);
}

// The interpreter prints the chain of causes to its end: a failure of the
// block's own comes first, and its cause is the one before.
bool AmongCauses(VALUE exception, VALUE cause)
{
    constexpr int kLongestChain = 100;
    for (int i = 0; i < kLongestChain && !NIL_P(exception); ++i) {
        exception = CauseOf(exception);
        if (exception == cause)
            return true;
    }
    return false;
}

// The held lines are the longest end of the report that begins the report
// before: a line that breaks that releases the first of them.
bool HeldBeginPrevious()
{
    return g_held <= g_previousLines.size() &&
           std::equal(g_reportLines.end() - static_cast<std::ptrdiff_t>(g_held), g_reportLines.end(),
                      g_previousLines.begin());
}

void ReportLine(const std::string& line)
{
    g_reportLines.push_back(line);
    if (!g_mayRepeat) {
        WriteLine(line);
        return;
    }
    ++g_held;
    while (g_held > 0 && !HeldBeginPrevious())
        WriteLine(g_reportLines[g_reportLines.size() - g_held--]);
}

// Calls nothing of the interpreter: the last report ends after the cleanup.
void EndReport()
{
    if (g_reported == Qundef)
        return;
    if (g_held != g_previousLines.size()) {
        for (; g_held > 0; --g_held)
            WriteLine(g_reportLines[g_reportLines.size() - g_held]);
    }
    g_held = 0;
    g_previous = g_reported;
    g_previousLines.swap(g_reportLines);
    g_reportLines.clear();
    g_reported = Qundef;
}

void EndLine()
{
    if (g_reported != Qundef)
        ReportLine(g_line);
    else
        WriteLine(g_line);
    g_line.clear();
}

// Who writes now: the error printer, for the exception in $!, or Ruby code.
void Writer(VALUE reported)
{
    if (reported == g_reported)
        return;
    if (!g_line.empty())
        EndLine();
    EndReport();
    g_reported = reported;
    g_mayRepeat = reported != Qundef && g_previous != Qundef && !g_previousLines.empty() &&
                  AmongCauses(reported, g_previous);
}

void WriteLines(const char* text, std::size_t length)
{
    while (length > 0) {
        const void* end = std::memchr(text, '\n', length);
        if (end == nullptr) {
            g_line.append(text, length);
            return;
        }
        std::size_t part = static_cast<std::size_t>(static_cast<const char*>(end) - text);
        g_line.append(text, part);
        EndLine();
        text += part + 1;
        length -= part + 1;
    }
}

// $stderr.write(*texts), as the interpreter's error printer calls it.
VALUE WriteReport(int argc, VALUE* argv, VALUE)
{
    Writer(rb_sourcefile() == g_noCodeRunning ? rb_errinfo() : Qundef);
    long written = 0;
    for (int i = 0; i < argc; ++i) {
        VALUE text = rb_obj_as_string(argv[i]);
        WriteLines(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text)));
        written += RSTRING_LEN(text);
    }
    return LONG2NUM(written);
}

VALUE Itself(VALUE self)
{
    return self;
}

VALUE Yes(VALUE)
{
    return Qtrue;
}

VALUE No(VALUE)
{
    return Qfalse;
}

VALUE Same(VALUE, VALUE value)
{
    return value;
}

// What at_exit blocks commonly call on $stderr; each ends in write.
VALUE Puts(int argc, VALUE* argv, VALUE self)
{
    return rb_io_puts(argc, argv, self);
}

VALUE Print(int argc, VALUE* argv, VALUE self)
{
    return rb_io_print(argc, argv, self);
}

VALUE Printf(int argc, VALUE* argv, VALUE self)
{
    return rb_io_printf(argc, argv, self);
}

VALUE Append(VALUE self, VALUE text)
{
    return rb_io_addstr(self, text);
}

VALUE InstallWriter(VALUE)
{
    VALUE writer = rb_obj_alloc(rb_cObject);
    rb_define_singleton_method(writer, "write", WriteReport, -1);
    rb_define_singleton_method(writer, "puts", Puts, -1);
    rb_define_singleton_method(writer, "print", Print, -1);
    rb_define_singleton_method(writer, "printf", Printf, -1);
    rb_define_singleton_method(writer, "<<", Append, 1);
    rb_define_singleton_method(writer, "flush", Itself, 0);
    rb_define_singleton_method(writer, "sync", Yes, 0);
    rb_define_singleton_method(writer, "sync=", Same, 1);
    rb_define_singleton_method(writer, "tty?", No, 0);
    rb_define_singleton_method(writer, "isatty", No, 0);
    rb_gv_set("$stderr", writer);
    return Qnil;
}

}  // namespace

// A failure here (Ruby code froze Object, say) leaves $stderr as it is: the
// report then goes to standard error, as before.
void RouteTerminateErrors()
{
    g_noCodeRunning = rb_sourcefile();
    g_cause = rb_intern("cause");
    ProtectedTry(InstallWriter, Qnil);
}

void FinishTerminateErrors()
{
    Writer(Qundef);
    if (!g_line.empty())
        EndLine();
    g_previous = Qundef;
    std::string().swap(g_line);
    std::vector<std::string>().swap(g_reportLines);
    std::vector<std::string>().swap(g_previousLines);
}

}  // namespace kestrel
