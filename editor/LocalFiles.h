#pragma once

#include "processor/NestingDepth.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>
#include <string>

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
//
// When the file is refused and whyNot is given, it receives the reason, a phrase to
// follow "could not be read: " (the system's message, or "it is larger than 4.0 MB, ...").
std::optional<juce::String> readRegularTextFile (const juce::File& file, juce::int64 maxBytes,
                                                 juce::String* whyNot = nullptr);

// Largest files the editor reads: a preset's state is some tens of kilobytes, a theme
// file one. An imported theme's text is kept in the settings file, where the framework's
// parser reads a value's escaped characters in time that grows far faster than their
// number (a megabyte of "&" takes some twenty seconds at every editor start): a theme file
// stays far below that.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;
constexpr juce::int64 maxThemeFileBytes = 64 * 1024;

// Replaces a user's file (a preset, the settings, a theme template) with these bytes, or
// leaves it exactly as it was. The bytes go to a new file beside it, each write, the sync
// to the disk and the close checked; only a complete copy is renamed over the file. On any
// failure (a full disk, a size limit, no permission) the new file is removed and the old
// one stays byte for byte; the result says why. A name that is a symbolic link is written
// through to the file it points to, so the link stays a link (on systems with POSIX
// links). An existing file keeps its permissions.
juce::Result replaceFileContents (const juce::File& file, const void* data, size_t size);

// The hidden name of the copy written beside a file: "." + the file's name + suffix (the
// process and a serial number, which keep it unique), within nameLimit bytes (the
// folder's limit on a name, 255 on most systems). A long name is cut to leave room for
// the suffix, at a whole UTF-8 character, so any name the system accepts can be replaced.
std::string temporaryFileName (const std::string& name, const std::string& suffix, size_t nameLimit);

// The text as 8-bit UTF-8 text with "\r\n" line endings and no byte-order mark (the
// framework's text-file form), written as replaceFileContents writes. A text whose bytes
// pass maxBytes (the cap its reader reads up to) is refused and the file left alone:
// nothing is written that cannot be read back.
juce::Result replaceTextFile (const juce::File& file, const juce::String& text,
                              juce::int64 maxBytes = std::numeric_limits<juce::int64>::max());

// The command that shows a folder in the system's file manager: the opener and the path
// as two separate arguments, run without a shell, so no character of the path is ever
// read as shell syntax.
juce::StringArray revealFolderCommand (const juce::File& folder);

// Starts that command; false (and nothing else) when it cannot start. The opener is not
// waited for; finished openers are reaped at the next call.
bool revealFolder (const juce::File& folder);
} // namespace brennix::ui
