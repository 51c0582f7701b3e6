#include "interpreter/guards/method_definitions.h"

// In the interpreter's own headers only; exported by libruby all the same.
extern "C" const void* rb_method_entry(VALUE klass, ID id);

namespace kestrel {
namespace {

// rb_method_type_t; declared as an enumeration too, so that every compiler
// and bit-field layout (mingw's included) places the fields as the
// interpreter's build does.
enum MethodType { kIseqMethod, kCFunctionMethod };

struct MethodDefinition;
struct MethodEntry {
    VALUE flags;
    VALUE definedClass;
    MethodDefinition* definition;
    ID calledId;
    VALUE owner;
};
struct MethodDefinition {
    MethodType type : 4;
    unsigned int iseqOverload : 1;
    int aliasCount : 27;
    int complementedCount : 28;
    unsigned int noRedefinitionWarning : 1;
    struct {
        void* function;
        void* invoker;
        int argumentCount;
    } cFunction;  // the first member of the body's union
};

}  // namespace

bool ReplaceCFunction(VALUE owner, const char* name, int argumentCount, void** original, void* replacement)
{
    const MethodEntry* entry = static_cast<const MethodEntry*>(rb_method_entry(owner, rb_intern(name)));
    if (entry == nullptr || entry->definition == nullptr)
        return false;
    MethodDefinition* definition = entry->definition;
    if (definition->type != kCFunctionMethod || definition->cFunction.argumentCount != argumentCount)
        return false;
    void* function = definition->cFunction.function;
    if (function == replacement)
        return true;
    if (*original == nullptr)
        *original = function;
    if (function != *original)
        return false;
    definition->cFunction.function = replacement;
    return true;
}

}  // namespace kestrel
