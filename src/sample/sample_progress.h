// The stage lines of the sample build under way (or last run), kept in
// memory so the picker can show them while the build holds the database.
#pragma once

#include <string>
#include <vector>

namespace quilby {

void sample_progress_start();
void sample_progress_add(const std::string& line);
void sample_progress_end();

struct SampleProgressState {
  bool running = false;
  std::vector<std::string> lines;
};
SampleProgressState sample_progress();

}  // namespace quilby
