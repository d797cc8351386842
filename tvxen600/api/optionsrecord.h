// Between the engine options record and the engine's option values.
#pragma once

#include "engine/engineoptionsrecord.h"
#include "engine/optionvalues.h"

namespace tvxengine::detail {

// Fills `record` (zeroed first, size set) from `values`; texts are cut to their field.
void optionsToRecord(const OptionValues& values, EngineOptionsRecord& record);
// The values of `record`; texts end at their NUL or at the end of their field. The folders
// of `base` are kept (the record holds none).
OptionValues optionsFromRecord(const EngineOptionsRecord& record, const OptionValues& base);

}  // namespace tvxengine::detail
