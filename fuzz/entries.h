#pragma once
// One entry per fuzz target. Each runs the code under test on one input and checks what
// must hold whatever the input; a broken rule raises FuzzFailure. An error of the
// program's own hierarchy is the expected answer to a bad input and ends the entry quietly.
// The libFuzzer programs (fuzz/main.cpp) and the normal tests (the kept corpus) share them.

#include <QByteArray>
#include <stdexcept>
#include <vector>

namespace orv::fuzz {

struct FuzzFailure : std::logic_error {
    using std::logic_error::logic_error;
};

void jpegInput(const QByteArray& input);     // the JPEG decoder, full size and scaled
void cursorInput(const QByteArray& input);   // the animated cursor reader
void autorunInput(const QByteArray& input);  // "Autorun.dat"
void settingsInput(const QByteArray& input); // "Setting.dat" as the settings dialog loads it
void profileInput(const QByteArray& input);  // a profile's index.mdb opened and its view built
void runValueInput(const QByteArray& input); // the autostart entry written for a path

struct Target {
    const char* name; // also the folder of its corpus
    void (*run)(const QByteArray&);
};
const std::vector<Target>& targets();

// For the libFuzzer programs: the application object on the offscreen platform, the user's
// folders in a temporary folder, and message boxes that record nothing and wait for no one.
void setUpFuzzing(int& argc, char** argv);

} // namespace orv::fuzz
