#include "editor/SettingsStore.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace brennix::ui
{
namespace
{
// The framework puts a properties file with no folder name at ~/.Brennix/ and ignores
// XDG_CONFIG_HOME; the settings belong beside "User" and "Themes", so the file is
// named here and given to the framework explicitly.
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brennix";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Saved explicitly after each change, under the store's own lock: the framework's
    // lock would be taken by reload and save separately, leaving a gap between them.
    options.millisecondsBeforeSaving = -1;
    options.processLock = nullptr;
    return options;
}

constexpr int lockTimeoutMs = 3000;
} // namespace

// Holds the lock across processes for the life of one read or write. fcntl locks
// belong to the process, so there is exactly one InterProcessLock per file per process
// (the store's); the framework's object counts re-entries within the process.
class SettingsStore::Lock
{
public:
    explicit Lock (SettingsStore& s) : store (s), threadScope (s.threadLock)
    {
        // A process that hangs while holding the lock must not freeze every editor: after
        // the timeout the change goes ahead unlocked rather than being lost.
        locked = store.processLock != nullptr && store.processLock->enter (lockTimeoutMs);
    }

    ~Lock()
    {
        if (locked)
            store.processLock->exit();
    }

private:
    SettingsStore& store;
    const juce::ScopedLock threadScope;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

//==============================================================================
SettingsStore::SettingsStore() : SettingsStore (getDefaultSettingsFile()) {}

SettingsStore::SettingsStore (const juce::File& settingsFile)
    : file (settingsFile),
      // One lock per user (the framework keeps a lock file per name in the shared
      // temporary folder, which another user could not open), for every settings file
      // of the user's processes: writes are rare and short.
      processLock (std::make_unique<juce::InterProcessLock> (
          "Brennix-settings-"
          + juce::String::toHexString (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                           .getFullPathName()
                                           .hashCode64()))),
      // The framework's constructor reads the file once without the lock, which is safe
      // (saves replace the file in one rename); the locked reload then starts clean.
      properties (std::make_unique<juce::PropertiesFile> (settingsFile, settingsOptions()))
{
    const Lock lock (*this);
    reloadLocked();
}

SettingsStore::~SettingsStore()
{
    // Every change was saved when it was made; nothing is written on the way out.
    properties->setNeedsToBeSaved (false);
}

//==============================================================================
juce::File SettingsStore::getSettingsFolder()
{
    // An empty or relative XDG_CONFIG_HOME is to be ignored (XDG base directory rules).
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String::fromUTF8 (xdg).trim();
        if (juce::File::isAbsolutePath (path))
            return juce::File (path).getChildFile ("Brennix");
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config").getChildFile ("Brennix");
}

juce::File SettingsStore::getDefaultSettingsFile() { return getSettingsFolder().getChildFile ("Brennix.settings"); }
juce::File SettingsStore::getUserPresetFolder() { return getSettingsFolder().getChildFile ("User"); }
juce::File SettingsStore::getThemesFolder() { return getSettingsFolder().getChildFile ("Themes"); }

//==============================================================================
SettingsStore::FileStamp SettingsStore::stampOnDisk() const
{
    // Nanosecond times: another process's save in the same millisecond as ours still shows.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time (path, error);
    stamp.exists = ! error;
    if (stamp.exists)
        stamp.size = std::filesystem::file_size (path, error);
    return stamp;
}

void SettingsStore::reloadLocked()
{
    // The framework's reload merges the file into what is held; the file is the truth,
    // so start empty. A file that exists but does not read keeps what was held, which the
    // next save writes back.
    const auto exists = file.existsAsFile();
    const auto held = properties->getAllProperties();

    if (exists)
    {
        properties->getAllProperties().clear();
        if (! properties->reload())
            properties->getAllProperties() = held;
    }
    else
    {
        properties->getAllProperties().clear();
    }

    // Changes that could not be saved stay in force until a save succeeds.
    for (const auto& pending : unsaved)
        properties->setValue (pending.name.toString(), pending.value);
    for (const auto& key : unsavedRemovals)
        properties->removeValue (key);

    properties->setNeedsToBeSaved (false);
    loaded = stampOnDisk();
}

void SettingsStore::reloadIfChangedOnDisk()
{
    if (stampOnDisk() == loaded)
        return;

    const Lock lock (*this);
    reloadLocked();
}

void SettingsStore::reload()
{
    const Lock lock (*this);
    reloadLocked();
}

//==============================================================================
bool SettingsStore::containsKey (const juce::String& key)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    return properties->containsKey (key);
}

bool SettingsStore::getBool (const juce::String& key, bool defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    return properties->getBoolValue (key, defaultValue);
}

double SettingsStore::getDouble (const juce::String& key, double defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    if (! properties->containsKey (key))
        return defaultValue;

    // A value that is no number (hand-edited file) reads as the default, not as 0.
    const auto text = properties->getValue (key).trim();
    const auto value = text.getDoubleValue();
    if (! std::isfinite (value) || (value == 0.0 && ! text.containsOnly ("+-0.eE")))
        return defaultValue;

    return value;
}

juce::String SettingsStore::getString (const juce::String& key, const juce::String& defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    return properties->getValue (key, defaultValue);
}

bool SettingsStore::setBool (const juce::String& key, bool value) { return write ({ { key, value } }, {}); }
bool SettingsStore::setDouble (const juce::String& key, double value) { return write ({ { key, value } }, {}); }
bool SettingsStore::setString (const juce::String& key, const juce::String& value) { return write ({ { key, value } }, {}); }

bool SettingsStore::setValues (std::initializer_list<std::pair<juce::String, juce::var>> values)
{
    return write (values, {});
}

bool SettingsStore::removeKey (const juce::String& key)
{
    return write ({}, key);
}

bool SettingsStore::write (std::initializer_list<std::pair<juce::String, juce::var>> values, const juce::String& keyToRemove)
{
    const Lock lock (*this);
    reloadLocked();

    for (const auto& [key, value] : values)
    {
        if (key.isEmpty())
            continue;

        properties->setValue (key, value);
        unsaved.set (key, value);
        unsavedRemovals.removeString (key);
    }

    if (keyToRemove.isNotEmpty())
    {
        properties->removeValue (keyToRemove);
        unsaved.remove (keyToRemove);
        unsavedRemovals.addIfNotAlreadyThere (keyToRemove);
    }

    const auto saved = properties->save();
    if (saved)
    {
        unsaved.clear();
        unsavedRemovals.clear();
        loaded = stampOnDisk();
    }

    return saved;
}
} // namespace brennix::ui
