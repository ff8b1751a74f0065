#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <utility>

namespace brennix::ui
{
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

    //==============================================================================
    bool containsKey (const juce::String& key);
    bool getBool (const juce::String& key, bool defaultValue);
    double getDouble (const juce::String& key, double defaultValue);
    juce::String getString (const juce::String& key, const juce::String& defaultValue = {});

    // Each setter writes one key and saves the file at once; false when the file could
    // not be written (the value is still held, read back, and goes out with the next
    // successful save).
    bool setBool (const juce::String& key, bool value);
    bool setDouble (const juce::String& key, double value);
    bool setString (const juce::String& key, const juce::String& value);
    // Several keys in one reload and one save.
    bool setValues (std::initializer_list<std::pair<juce::String, juce::var>> values);
    bool removeKey (const juce::String& key);

    // Reads the file again now (for example before listing many keys).
    void reload();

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

    bool write (std::initializer_list<std::pair<juce::String, juce::var>> values, const juce::String& keyToRemove);
    void reloadLocked();
    void reloadIfChangedOnDisk();
    FileStamp stampOnDisk() const;

    const juce::File file;
    juce::CriticalSection threadLock;
    std::unique_ptr<juce::InterProcessLock> processLock;
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::NamedValueSet unsaved;
    juce::StringArray unsavedRemovals;
    FileStamp loaded;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

// The one store of the process: it lives while any holder does, so every editor and
// browser of a process writes through the same object.
using SharedSettingsStore = juce::SharedResourcePointer<SettingsStore>;
} // namespace brennix::ui
