// The settings the machine was booted with.
#pragma once

#include "pc/machine.h"

namespace pc {

const Settings& CurrentSettings();
void SetCurrentSettings(const Settings& settings);

}  // namespace pc
