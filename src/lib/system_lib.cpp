#include "lib/script_functions.h"

#include "lib/script_tables.h"
#include "platform/date_format.h"
#include "platform/system_info.h"
#include "script/lua_args.h"

namespace zub::script_fn {

int getnumiterations(lua_State* L) { return PushInt(L, HostOf(L).Iterations()); }

int quit(lua_State* L) {
  HostOf(L).RequestQuit();
  return PushBool(L, true);
}

int debug(lua_State* L) { return PushBool(L, true); }

// The four readings of the machine go through the host's OutsideWorld when
// it has one (a session being recorded or replayed).
int clock(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const uint32_t now = host.Inputs().clock ? host.Inputs().clock->NowMs() : 0;
  return PushInt(L, host.Inputs().outside ? host.Inputs().outside->Clock(now) : now);
}

int windowfocused(lua_State* L) { return PushBool(L, HostOf(L).Focused()); }

int getfps(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  ScriptHost& host = tables.host;
  const uint32_t rate = host.Inputs().measuredRate ? host.Inputs().measuredRate() : 0;
  return PushInt(L, host.Inputs().outside ? host.Inputs().outside->FramesPerSecond(rate) : rate);
}

// A format that is not text reads as the empty format. The format ends at a
// NUL byte, as a C text does.
int getdate(lua_State* L) {
  const LocalDateTime now = ReadLocalDateTime();
  const std::string format = ArgText(L, 1).value_or("");
  std::string text = FormatDate(std::string_view(format).substr(0, format.find('\0')), now);
  OutsideWorld* outside = HostOf(L).Inputs().outside;
  return PushText(L, outside ? outside->Date(std::move(text)) : text);
}

int getmemorystatus(lua_State* L) {
  const int32_t index = ArgInt(L, 1);
  const MemoryStatus m = ReadMemoryStatus();
  const uint32_t values[] = {m.totalPhysical,     m.availablePhysical, m.totalPageFile, m.availablePageFile,
                             m.totalVirtual,      m.availableVirtual,  m.load};
  const uint32_t value = index >= 0 && index < 7 ? values[index] : 0;
  OutsideWorld* outside = HostOf(L).Inputs().outside;
  return PushInt(L, outside ? outside->Memory(index, value) : value);
}

int screenwidth(lua_State* L) { return PushInt(L, HostOf(L).Width()); }
int screenheight(lua_State* L) { return PushInt(L, HostOf(L).Height()); }

}  // namespace zub::script_fn
