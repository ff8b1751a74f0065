#pragma once

#include "processor/NestingDepth.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace brennix::ui
{
// Reads a user's file (a preset, a theme) as text, or nothing. Only a regular file is
// read (a FIFO, a device or a folder named like a preset would block or never end), at
// most maxBytes long, opened without blocking and checked again once open, so a file
// swapped for a FIFO between the look and the open is refused too. The bytes become text
// by their byte-order mark (UTF-8 without one).
//
// Callers parse the text, never the file (the framework's file parser follows a
// DOCTYPE's SYSTEM reference to other local files), and only through parseOutsideXml or
// parseOutsideJson, which refuse text nested deeper than maxNestingDepth.
std::optional<juce::String> readRegularTextFile (const juce::File& file, juce::int64 maxBytes);

// Largest files the editor reads: a preset's state is some tens of kilobytes, a theme
// file one.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;
constexpr juce::int64 maxThemeFileBytes = 1024 * 1024;

// The command that shows a folder in the system's file manager: the opener and the path
// as two separate arguments, run without a shell, so no character of the path is ever
// read as shell syntax.
juce::StringArray revealFolderCommand (const juce::File& folder);

// Starts that command; false (and nothing else) when it cannot start. The opener is not
// waited for; finished openers are reaped at the next call.
bool revealFolder (const juce::File& folder);
} // namespace brennix::ui
