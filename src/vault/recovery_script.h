#pragma once
// The stand-alone recovery script every backup archive carries
// ("restore_backup.py"), built into the program from its source.

#include <string>

namespace quilby {

const std::string& recovery_script_text();

}  // namespace quilby
