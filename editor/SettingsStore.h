#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brennix::ui
{
// Keys and their text values in the order they were first set, with an index, so that
// reading a file, writing one and each change cost time in proportion to the number of
// keys (the browser keeps one key per favourite; a list of thousands must stay quick).
class SettingsValues
{
public:
    SettingsValues();

    const juce::String* find (const juce::String& key) const;
    void set (const juce::String& key, const juce::String& value);
    void remove (const juce::String& key);
    void clear();

    std::size_t size() const noexcept { return items.size(); }
    const std::vector<std::pair<juce::String, juce::String>>& all() const noexcept { return items; }

    // How many stored keys lookups have compared with the key they looked for (a few per
    // lookup while the index works); tests read it to see that the work stays linear.
    std::size_t keyComparisons() const noexcept { return comparisons; }

private:
    struct KeyHash
    {
        std::size_t operator() (const juce::String& key) const noexcept { return (std::size_t) key.hashCode64(); }
    };

    struct KeyEqual
    {
        std::size_t* count;
        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return ++*count, a == b; }
    };

    std::size_t comparisons = 0;
    std::vector<std::pair<juce::String, juce::String>> items;
    std::unordered_map<juce::String, std::size_t, KeyHash, KeyEqual> index;

    // The index's comparer points at this object's count.
    JUCE_DECLARE_NON_COPYABLE (SettingsValues)
    JUCE_DECLARE_NON_MOVEABLE (SettingsValues)
};

// The settings file's text: the framework's properties format (a "PROPERTIES" root with
// one "VALUE" element per key, its text in "val"). Reading replaces what values holds;
// it refuses (false, values untouched) text that is too deep or no such document. A
// "VALUE" holding an element (the framework writes values that are XML that way) gives
// that element's text.
bool parseSettingsText (const juce::String& text, SettingsValues& values);
// Written with "\r\n" line ends, the form replaceTextFile gives a file, so the file holds
// exactly the text's UTF-8 bytes (line breaks inside values are escaped).
juce::String settingsText (const SettingsValues& values);

// Largest settings file read: some ten thousand favourites take one megabyte.
constexpr juce::int64 maxSettingsFileBytes = 16 * 1024 * 1024;

// The per-user settings of the editor (scale, tooltips, theme) and the browser's
// favourites, in one file: Brennix.settings in the folder that also holds "User" (user
// presets) and "Themes" (theme files).
//
// Every editor and browser of the process shares one store (`SharedSettingsStore`).
// Plug-in instances in other processes (and other hosts) write the same file, so each
// write reloads the file, changes its keys and saves, all under one lock that spans the
// processes: a save never drops a key that someone else wrote in between. Reads see the
// file as last loaded, reloaded first when it changed on disk.
//
// The file is in the framework's properties format (parseSettingsText, settingsText), so
// a file `juce::PropertiesFile` wrote reads as before, but the store reads and writes it
// itself rather than through that class, for three reasons:
// - Hostile files. `PropertiesFile` gives the file itself to the framework's XML parser,
//   which opens it with a blocking open (a FIFO in its place freezes the editor), follows
//   a DOCTYPE's references to other local files, and recurses once per nesting level (a
//   file nested some thousands deep overflows the stack). The store reads the text
//   itself, as preset and theme files are read (a regular file only, opened without
//   blocking, at most maxSettingsFileBytes), and checks the nesting depth before the
//   parser sees it (parseOutsideXml).
// - Linear loading. `PropertiesFile` keeps its values in a `StringPairArray`, whose every
//   set and lookup walks all keys: loading thousands of favourites takes millions of
//   comparisons. SettingsValues keeps an index.
// - The lock. Each `PropertiesFile` saves the whole file from its own copy in memory,
//   dropping keys another object or process wrote since it loaded; its optional process
//   lock guards a load and a save each on its own, not the span between them. The store
//   holds its lock (Lock) across the reload, the change and the save of each write, as
//   said above.
//
// A file that fails to read is damaged: it is renamed aside (Brennix.settings.damaged,
// numbered when that exists) and the store goes on with what it held, the defaults at
// first; nothing the user had is overwritten. Saves go through replaceTextFile: a new
// file, written whole, renamed over the old one; a save that fails (a full disk) leaves
// the file as it was, and the change stays pending (hasUnsavedChanges) until a later save
// succeeds: the next change, savePending (the editor calls it when a page that shows the
// failure opens and when it closes) or the store's end. A change that would make the file
// larger than maxSettingsFileBytes, which the store would then refuse to read, is refused
// whole: it is not held, and what the file and the store held stays. A settings file
// that is a symbolic link is written through to its target.
//
// Message thread, like the rest of the editor; the calls also serialise among threads.
class SettingsStore
{
public:
    // The store on the settings file of the current user (see getSettingsFolder).
    SettingsStore();
    // A store on any file, with the same rules (tests).
    explicit SettingsStore (const juce::File& settingsFile);
    ~SettingsStore();

    //==============================================================================
    // "$XDG_CONFIG_HOME/Brennix" when that variable holds an absolute path, else
    // "~/.config/Brennix". Read from the environment at each call.
    static juce::File getSettingsFolder();
    static juce::File getDefaultSettingsFile(); // <folder>/Brennix.settings
    static juce::File getUserPresetFolder();    // <folder>/User
    static juce::File getThemesFolder();        // <folder>/Themes

    const juce::File& getFile() const noexcept { return file; }
    // The file that holds the lock across processes while a read or write runs: beside
    // the settings file (a folder only the user can write to), removed when released.
    juce::File getLockFile() const;

    //==============================================================================
    bool containsKey (const juce::String& key);
    bool getBool (const juce::String& key, bool defaultValue);
    double getDouble (const juce::String& key, double defaultValue);
    juce::String getString (const juce::String& key, const juce::String& defaultValue = {});

    // Each setter writes one key and saves the file at once. The result says why when the
    // file could not be written (the value is still held, read back, and goes out with the
    // next successful save) or the change was refused (the file would grow too large).
    juce::Result setBool (const juce::String& key, bool value);
    juce::Result setDouble (const juce::String& key, double value);
    juce::Result setString (const juce::String& key, const juce::String& value);
    // Several keys in one reload and one save.
    juce::Result setValues (std::initializer_list<std::pair<juce::String, juce::var>> values);
    juce::Result removeKey (const juce::String& key);

    // Tries again to save the changes held since a save failed; ok, touching nothing,
    // when none are held.
    juce::Result savePending();

    // Whether a change is held that could not be saved yet (the last save failed).
    bool hasUnsavedChanges() const;
    // The result of the last save or refused change: why it failed, or ok.
    juce::Result getLastSaveResult() const;

    // Reads the file again now (for example before listing many keys).
    void reload();

    // Key comparisons made so far by the held values (see SettingsValues).
    std::size_t keyComparisons() const noexcept { return values.keyComparisons() + pending.keyComparisons(); }

private:
    class Lock;

    struct FileStamp
    {
        bool exists = false;
        std::filesystem::file_time_type time {};
        std::uintmax_t size = 0;

        bool operator== (const FileStamp& other) const
        {
            return exists == other.exists && time == other.time && size == other.size;
        }
    };

    juce::Result write (std::initializer_list<std::pair<juce::String, juce::var>> changes, const juce::String& keyToRemove);
    juce::Result save();
    void reloadLocked();
    void reloadIfChangedOnDisk();
    void keepDamagedFileAside();
    FileStamp stampOnDisk() const;

    const juce::File file;
    juce::CriticalSection threadLock;
    SettingsValues values;
    // Changes not yet saved (keys set, keys removed), applied again over each reload.
    SettingsValues pending;
    SettingsValues pendingRemovals;
    FileStamp loaded;
    juce::Result lastSave = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

// The one store of the process: it lives while any holder does, so every editor and
// browser of a process writes through the same object.
using SharedSettingsStore = juce::SharedResourcePointer<SettingsStore>;
} // namespace brennix::ui
