#include "host_objects.h"

#include <cstring>

#include "host_positions.h"

namespace standin {
namespace {

// A Lua error raised from a host operation unwinds through the module with
// longjmp, as a C-compiled Lua does: nothing with a destructor may be alive on
// the frames of the functions that raise it.

void* HOST_MEMBER_CALL StateHandle(HostObject* self)
{
    return self->host->state();
}

HostObject* HOST_MEMBER_CALL Registry(HostObject* self)
{
    return self->host->Registry();
}

HostObject* HOST_MEMBER_CALL InterfaceFor(HostObject* self, void* handle)
{
    // The interface is given only for the host's own state, and only when giveInterface was set;
    // any other handle gets null.
    return self->host->InterfaceFor(handle);
}

HostObject* HOST_MEMBER_CALL FetchGlobal(HostObject* self, const char* name)
{
    // The global is moved off the stack into a registry reference. Each call makes a new reference
    // and a new object, even for the same name, and both last as long as the host.
    lua_State* L = self->host->state();
    lua_getglobal(L, name);
    return self->host->Fetch(luaL_ref(L, LUA_REGISTRYINDEX));
}

const char* HOST_MEMBER_CALL ArgText(HostObject* self, std::int32_t position)
{
    // Reads from the state of the current member call, set by BeginCall, not from state_.
    return lua_tostring(self->host->caller(), position);
}

void HOST_MEMBER_CALL MakeGlobalTable(HostObject* self, const char* name)
{
    lua_State* L = self->host->state();
    lua_newtable(L);
    lua_setglobal(L, name);
}

// As luaL_checktype does: a wrong argument ends the call at once.
void HOST_MEMBER_CALL RequireArgType(HostObject* self, std::int32_t position, std::int32_t type)
{
    lua_State* L = self->host->caller();
    if (type != kTextType)
        luaL_error(L, "kestrel-host: no argument type has the code %d", static_cast<int>(type));
    // Checks lua_type rather than lua_isstring, so a number is refused here even though ArgText
    // would convert it.
    if (lua_type(L, position) != LUA_TSTRING) {
        lua_pushfstring(L, "bad argument #%d to '%s' (string expected, got %s)", static_cast<int>(position),
                        self->host->member(), luaL_typename(L, position));
        lua_error(L);
    }
}

void HOST_MEMBER_CALL ReportError(HostObject* self, const char* message)
{
    // lua_error does not return, so only the Raise and Return modes record the notice.
    if (self->host->mode() == ErrorMode::Unwind) {
        lua_pushstring(self->host->caller(), message);
        lua_error(self->host->caller());
    }
    self->host->RecordNotice(message);
}

// Scripts call the module's functions through this: it calls the function as
// the game does and hands the script the returned count.
int CallMember(lua_State* L)
{
    ModuleFunction function;
    // The function pointer sits in the bytes of a full userdata (upvalue 1), so it is copied out
    // rather than cast from a void pointer; upvalue 2 is the member name and upvalue 3 the host.
    std::memcpy(&function, lua_touserdata(L, lua_upvalueindex(1)), sizeof function);
    GameHost* host = static_cast<GameHost*>(lua_touserdata(L, lua_upvalueindex(3)));
    host->BeginCall(L, lua_tostring(L, lua_upvalueindex(2)));
    std::int32_t count = function(L);
    return host->EndCall(count);
}

void HOST_MEMBER_CALL SetFunction(HostObject* self, const char* name, ModuleFunction function)
{
    lua_State* L = self->host->state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, self->reference);
    std::memcpy(lua_newuserdata(L, sizeof function), &function, sizeof function);
    lua_pushstring(L, name);
    lua_pushlightuserdata(L, self->host);
    // The three upvalues are pushed in the order CallMember reads them; the closure goes into the
    // fetched table, and the table is then popped, leaving the stack as it was.
    lua_pushcclosure(L, CallMember, 3);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

const OperationTable<entry::kSize> kEntryOperations = {
    {entry::kStateHandle, AsOperation(StateHandle)},
    {entry::kRegistry, AsOperation(Registry)},
};
const OperationTable<registry::kSize> kRegistryOperations = {
    {registry::kInterfaceFor, AsOperation(InterfaceFor)},
};
const OperationTable<script_interface::kSize> kInterfaceOperations = {
    {script_interface::kFetchGlobal, AsOperation(FetchGlobal)},
    {script_interface::kArgText, AsOperation(ArgText)},
    {script_interface::kMakeGlobalTable, AsOperation(MakeGlobalTable)},
    {script_interface::kRequireArgType, AsOperation(RequireArgType)},
    {script_interface::kReportError, AsOperation(ReportError)},
};
const OperationTable<object::kSize> kObjectOperations = {
    {object::kSetFunction, AsOperation(SetFunction)},
};

}  // namespace

GameHost::GameHost(lua_State* state, ErrorMode mode, bool giveInterface)
    : state_(state),
      mode_(mode),
      giveInterface_(giveInterface),
      entry_{{kEntryOperations.data(), "ScriptEntry"}, this, LUA_NOREF},
      registry_{{kRegistryOperations.data(), "StateRegistry"}, this, LUA_NOREF},
      interface_{{kInterfaceOperations.data(), "ScriptInterface"}, this, LUA_NOREF}
{
}

HostObject* GameHost::InterfaceFor(void* handle)
{
    return giveInterface_ && handle == state_ ? &interface_ : nullptr;
}

HostObject* GameHost::Fetch(int reference)
{
    // Each object is kept behind a unique_ptr, so its address stays fixed while the vector grows
    // and the module can keep the raw pointer.
    fetched_.push_back(std::make_unique<HostObject>(HostObject{{kObjectOperations.data(), "ScriptObject"}, this, reference}));
    return fetched_.back().get();
}

void GameHost::BeginCall(lua_State* caller, const char* member)
{
    caller_ = caller;
    member_ = member;
    // Only the notice is reset; caller_ and member_ keep their values after the call ends.
    hasNotice_ = false;
}

int GameHost::EndCall(std::int32_t count)
{
    lua_State* L = caller_;
    // In Raise mode the count is dropped and the notice becomes the Lua error.
    if (mode_ == ErrorMode::Raise && hasNotice_) {
        lua_pushlstring(L, notice_.data(), noticeLength_);
        lua_error(L);
    }
    lua_pushinteger(L, count);
    // In Return mode a failed RunString gives the script (0, "RunString failed, check console for
    // details.\n"); a call without a notice gives (count, nil).
    if (mode_ != ErrorMode::Return)
        return 1;
    if (hasNotice_)
        lua_pushlstring(L, notice_.data(), noticeLength_);
    else
        lua_pushnil(L);
    return 2;
}

void GameHost::RecordNotice(const char* notice)
{
    noticeLength_ = std::strlen(notice);
    // Cut to the 512 bytes reserved at construction. No NUL is stored, so readers use
    // noticeLength_.
    if (noticeLength_ > notice_.size())
        noticeLength_ = notice_.size();
    std::memcpy(&notice_[0], notice, noticeLength_);
    hasNotice_ = true;
}

}  // namespace standin
