#include "lib/registry.h"

#include "lib/guarded.h"
#include "lib/script_functions.h"
#include "lib/script_tables.h"

namespace zub {
namespace {

// Every script function of the list, in its order, behind the guard.
constexpr ScriptFunction kRegistry[] = {
#define ZUB_FUNCTION(name, ...) {#name, &Guarded<script_fn::name>},
#define ZUB_CALLBACK(...)
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION
};

}  // namespace

std::span<const ScriptFunction> Registry() { return kRegistry; }
ScriptBindings Bindings() { return ScriptTables::Bindings(kRegistry); }

}  // namespace zub
