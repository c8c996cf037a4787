#pragma once

namespace orv::setup {

// The three windows, made once at start in this order and kept to the end.
void createWindows();
void destroyWindows();

} // namespace orv::setup
