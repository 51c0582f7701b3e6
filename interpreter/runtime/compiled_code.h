// Compiled code kept for texts evaluated again: a table from the whole text
// to its compiled instruction sequence, bounded in entries and bytes, the
// least recently used entry going first.
#pragma once

#include <ruby.h>

#include <cstddef>

namespace kestrel {

// The bounds. A text longer than kLongestKeptText is compiled at every call
// and never kept; an entry's bytes are its text's length and an estimate of
// its compiled code (kCodeBytesPerTextByte for each byte of text, plus
// kEntryOverheadBytes), so the table holds at most kMaximumKeptBytes in all.
constexpr std::size_t kMaximumKeptEntries = 1024;
constexpr std::size_t kMaximumKeptBytes = 32u << 20;
constexpr std::size_t kLongestKeptText = 256u << 10;
constexpr std::size_t kCodeBytesPerTextByte = 16;
constexpr std::size_t kEntryOverheadBytes = 1024;

// Makes the table's holder, whose marking keeps every kept String and
// instruction sequence alive. Call once at start, under protection.
void PrepareCompiledCode();

// What a text is found and kept under: its hash, taken once a call for the
// lookup and the keeping alike.
st_index_t CompiledCodeKey(const char* text, long length);

// The instruction sequence kept for the `length` bytes at `text`, whose key
// is `key`, or Qnil. A hit makes the entry the most recently used.
VALUE FindCompiledCode(const char* text, long length, st_index_t key);

// Keeps the instruction sequence `code` for `text` (a frozen String whose
// bytes are the key) when the same text was compiled not long before (a text
// seen once is only noted) and the bounds allow, evicting the least recently used entries to
// make room. Calls nothing that can raise or run Ruby code, so the table is
// never left half changed.
void KeepCompiledCode(VALUE text, st_index_t key, VALUE code);

// Lets every entry go; the table is empty and stays usable.
void EmptyCompiledCode();

}  // namespace kestrel
