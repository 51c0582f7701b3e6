#include "interpreter/runtime/compiled_code.h"

#include <cstdint>
#include <cstring>

namespace kestrel {
namespace {

// The entries live in one fixed pool and link to each other by index, so the
// table never allocates while a call runs and has nothing to fail half way.
constexpr std::int32_t kNone = -1;
constexpr std::size_t kBuckets = 2 * kMaximumKeptEntries;  // a power of two
static_assert((kBuckets & (kBuckets - 1)) == 0, "buckets are found by masking");

struct Entry {
    st_index_t hash;
    long length;
    VALUE text;       // frozen String: the key
    VALUE code;       // its instruction sequence
    std::size_t bytes;
    std::int32_t chain;  // next in the bucket, or in the free list
    std::int32_t newer;
    std::int32_t older;
};

// The hashes of texts compiled once and not kept, one for each slot. Only a
// text compiled a second time while its hash is still here is kept: a game
// that makes a new text at every call keeps none of them alive, which would
// only make the collector's work larger.
constexpr std::size_t kSeenSlots = 4096;  // a power of two
st_index_t g_seen[kSeenSlots];

Entry g_entries[kMaximumKeptEntries];
std::int32_t g_buckets[kBuckets];
std::int32_t g_free = kNone;
std::int32_t g_newest = kNone;
std::int32_t g_oldest = kNone;
std::size_t g_count = 0;
std::size_t g_bytes = 0;

// Holds the table for the collector, out of Ruby code's sight (no class).
VALUE g_holder = Qnil;

void MarkEntries(void*)
{
    for (std::int32_t at = g_newest; at != kNone; at = g_entries[at].older) {
        rb_gc_mark(g_entries[at].text);
        rb_gc_mark(g_entries[at].code);
    }
}

const rb_data_type_t kHolderType = {
    "kestrel compiled code", {MarkEntries, nullptr, nullptr, nullptr, {nullptr}}, nullptr, nullptr, 0};

std::int32_t& Bucket(st_index_t hash)
{
    return g_buckets[hash & (kBuckets - 1)];
}

void Unlink(std::int32_t at)
{
    Entry& entry = g_entries[at];
    (entry.newer == kNone ? g_newest : g_entries[entry.newer].older) = entry.older;
    (entry.older == kNone ? g_oldest : g_entries[entry.older].newer) = entry.newer;
}

void LinkNewest(std::int32_t at)
{
    Entry& entry = g_entries[at];
    entry.newer = kNone;
    entry.older = g_newest;
    (g_newest == kNone ? g_oldest : g_entries[g_newest].newer) = at;
    g_newest = at;
}

void Evict(std::int32_t at)
{
    Entry& entry = g_entries[at];
    Unlink(at);
    for (std::int32_t* link = &Bucket(entry.hash); *link != kNone; link = &g_entries[*link].chain) {
        if (*link == at) {
            *link = entry.chain;
            break;
        }
    }
    g_count -= 1;
    g_bytes -= entry.bytes;
    g_seen[entry.hash & (kSeenSlots - 1)] = entry.hash;  // kept again at its next compile
    entry.text = Qnil;
    entry.code = Qnil;
    entry.chain = g_free;
    g_free = at;
}

std::size_t EntryBytes(std::size_t textLength)
{
    return textLength + textLength * kCodeBytesPerTextByte + kEntryOverheadBytes;
}

}  // namespace

void PrepareCompiledCode()
{
    EmptyCompiledCode();
    rb_global_variable(&g_holder);
    // The collector marks a data object only when its pointer is set.
    g_holder = rb_data_typed_object_wrap(0, g_entries, &kHolderType);
}

st_index_t CompiledCodeKey(const char* text, long length)
{
    return static_cast<std::size_t>(length) > kLongestKeptText ? 0 : rb_memhash(text, length);
}

VALUE FindCompiledCode(const char* text, long length, st_index_t hash)
{
    if (g_count == 0 || static_cast<std::size_t>(length) > kLongestKeptText)
        return Qnil;
    for (std::int32_t at = Bucket(hash); at != kNone; at = g_entries[at].chain) {
        Entry& entry = g_entries[at];
        if (entry.hash == hash && entry.length == length &&
            std::memcmp(RSTRING_PTR(entry.text), text, static_cast<std::size_t>(length)) == 0) {
            if (at != g_newest) {
                Unlink(at);
                LinkNewest(at);
            }
            return entry.code;
        }
    }
    return Qnil;
}

void KeepCompiledCode(VALUE text, st_index_t hash, VALUE code)
{
    long length = RSTRING_LEN(text);
    std::size_t bytes = EntryBytes(static_cast<std::size_t>(length));
    if (g_holder == Qnil || static_cast<std::size_t>(length) > kLongestKeptText || bytes > kMaximumKeptBytes)
        return;
    st_index_t& seen = g_seen[hash & (kSeenSlots - 1)];
    if (seen != hash) {
        seen = hash;
        return;
    }
    seen = 0;
    while (g_count == kMaximumKeptEntries || g_bytes + bytes > kMaximumKeptBytes)
        Evict(g_oldest);
    std::int32_t at = g_free;
    Entry& entry = g_entries[at];
    g_free = entry.chain;
    entry.hash = hash;
    entry.length = length;
    entry.text = text;
    entry.code = code;
    entry.bytes = bytes;
    entry.chain = Bucket(entry.hash);
    Bucket(entry.hash) = at;
    LinkNewest(at);
    g_count += 1;
    g_bytes += bytes;
}

void EmptyCompiledCode()
{
    g_free = kNone;
    for (std::size_t at = kMaximumKeptEntries; at-- > 0;) {
        g_entries[at] = Entry{0, 0, Qnil, Qnil, 0, g_free, kNone, kNone};
        g_free = static_cast<std::int32_t>(at);
    }
    for (std::int32_t& bucket : g_buckets)
        bucket = kNone;
    for (st_index_t& seen : g_seen)
        seen = 0;
    g_newest = kNone;
    g_oldest = kNone;
    g_count = 0;
    g_bytes = 0;
}

}  // namespace kestrel
