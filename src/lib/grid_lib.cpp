/*
 * Creates tile grids from loaded images, and reads, changes, scrolls, draws and destroys them for
 * scripts. Except for creation and destruction, the functions first fetch the grid named by
 * argument 1 through one shared lookup, which reports a missing grid, and push false if there is
 * none. Several functions both read and write: the number of arguments decides which.
 */
#include "lib/script_functions.h"

#include "base/log.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

// The grid named by argument 1, or null after reporting that it does not
// exist.
GameGrid* ExistingGrid(lua_State* L) {
  const int32_t index = ArgInt(L, 1);
  GameGrid* grid = TablesOf(L).grids.Get(index);
  if (!grid) Emit(MessageKind::kReported, "GAMEGRID INDEX %d NOT EXISTS!", index);
  return grid;
}

}  // namespace

int creategrid(lua_State* L) {
  ScriptTables& tables = TablesOf(L);
  auto& grids = tables.grids;
  // Exactly five arguments mean that the slot was left out, so the image is argument 1 and the
  // table picks the slot. With an explicit slot the image is argument 2 and the tile height
  // argument 6.
  const bool automatic = ArgCount(L) == 5;
  const int first = automatic ? 1 : 2;
  const int32_t slot = automatic ? grids.FreeSlot() : ArgInt(L, 1);
  const int32_t image = ArgInt(L, first);
  const int32_t columns = ArgInt(L, first + 1);
  const int32_t rows = ArgInt(L, first + 2);
  const int32_t tileWidth = ArgInt(L, first + 3);
  const int32_t tileHeight = ArgInt(L, first + 4);

  // Tested before Load is called, so a wrong image number leaves the grid slot untouched.
  if (!tables.images.InUse(image)) {
    Emit(MessageKind::kReported, {.host = "GameGrid surface %d not exists!"}, image);
    return PushBool(L, false);
  }
  const auto make = [&] {
    return GameGrid::Create(tables.images.Handle(image), columns, rows, tileWidth, tileHeight);
  };
  const LoadOutcome created = grids.Load(slot, make);
  if (created == SlotLoad::kOutOfRange) return PushBool(L, false);
  if (created == SlotLoad::kNotCreated) {
    Emit(MessageKind::kReported, Because(created.cause), "CANNOT CREATE GAMEGRID %d", slot);
    return PushBool(L, false);
  }
  Emit(MessageKind::kAnnounced, "CREATED GAMEGRID %d - %d, %d", slot, columns, rows);
  return PushInt(L, slot);
}

int gridcell(lua_State* L) {
  GameGrid* grid = ExistingGrid(L);
  if (!grid) return PushBool(L, false);
  const int32_t x = ArgInt(L, 2);
  const int32_t y = ArgInt(L, 3);
  // Three arguments (grid, x, y) read the cell; any other count goes on to write argument 4 into
  // it.
  if (ArgCount(L) == 3) return PushInt(L, grid->Cell(x, y));
  const int32_t tile = ArgInt(L, 4);
  if (!grid->SetCell(x, y, tile)) {
    // The message puts y before x: tile 2 refused at x 3, y 7 reads "7, 3 - 2".
    Emit(MessageKind::kReported, "CANNOT SET CELL INDEX %d, %d - %d", y, x, tile);
    return PushBool(L, false);
  }
  return PushBool(L, true);
}

int drawgrid(lua_State* L) {
  GameGrid* grid = ExistingGrid(L);
  if (!grid) return PushBool(L, false);
  Display* display = HostOf(L).FrameDisplay("DRAWGRID");
  if (!display) return PushBool(L, false);
  grid->Draw(*display, ArgInt(L, 2), ArgInt(L, 3), ArgInt(L, 4), ArgInt(L, 5));
  return PushBool(L, true);
}

int gridworldx(lua_State* L) {
  GameGrid* grid = ExistingGrid(L);
  if (!grid) return PushBool(L, false);
  // With the grid alone the position is read. Setting it pushes no result, so a script cannot tell
  // success by a true value here; only a missing grid gives false.
  if (ArgCount(L) == 1) return PushInt(L, grid->WorldX());
  grid->SetWorldX(ArgInt(L, 2));
  return 0;
}

int gridworldy(lua_State* L) {
  GameGrid* grid = ExistingGrid(L);
  if (!grid) return PushBool(L, false);
  if (ArgCount(L) == 1) return PushInt(L, grid->WorldY());
  grid->SetWorldY(ArgInt(L, 2));
  return 0;
}

int destroygrid(lua_State* L) { return PushBool(L, TablesOf(L).grids.Destroy(ArgInt(L, 1))); }

int fillgrid(lua_State* L) {
  GameGrid* grid = ExistingGrid(L);
  if (!grid) return PushBool(L, false);
  const int32_t tile = ArgInt(L, 2);
  // Grid and tile alone fill the whole grid; with any other count arguments 3 to 6 are passed on,
  // in order, as the area to fill.
  if (ArgCount(L) == 2) {
    grid->Fill(tile);
  } else {
    grid->FillRect(tile, ArgInt(L, 3), ArgInt(L, 4), ArgInt(L, 5), ArgInt(L, 6));
  }
  return PushBool(L, true);
}

}  // namespace zub::script_fn
