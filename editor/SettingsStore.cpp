#include "editor/SettingsStore.h"

#include "editor/LocalFiles.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace brennix::ui
{
//==============================================================================
SettingsValues::SettingsValues()
    : index (0, KeyHash {}, KeyEqual { &comparisons })
{
}

const juce::String* SettingsValues::find (const juce::String& key) const
{
    const auto found = index.find (key);
    return found == index.end() ? nullptr : &items[found->second].second;
}

void SettingsValues::set (const juce::String& key, const juce::String& value)
{
    const auto [found, added] = index.try_emplace (key, items.size());
    if (added)
        items.emplace_back (key, value);
    else
        items[found->second].second = value;
}

void SettingsValues::remove (const juce::String& key)
{
    const auto found = index.find (key);
    if (found == index.end())
        return;

    const auto position = found->second;
    index.erase (found);
    items.erase (items.begin() + (std::ptrdiff_t) position);
    for (auto i = position; i < items.size(); ++i)
        index[items[i].first] = i;
}

void SettingsValues::clear()
{
    items.clear();
    index.clear();
}

//==============================================================================
namespace
{
const juce::String fileTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valueAttribute ("val");
} // namespace

bool parseSettingsText (const juce::String& text, SettingsValues& values)
{
    const auto xml = brennix::parseOutsideXml (text);
    if (xml == nullptr || ! xml->hasTagName (fileTag))
        return false;

    values.clear();
    for (const auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        const auto* child = e->getFirstChildElement();
        values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : e->getStringAttribute (valueAttribute));
    }
    return true;
}

juce::String settingsText (const SettingsValues& values)
{
    // One small element per key, written straight out: appending thousands of children to
    // one XmlElement walks its child list each time.
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" << fileTag << ">\r\n";

    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (const auto& [key, value] : values.all())
    {
        juce::XmlElement element (valueTag);
        element.setAttribute (nameAttribute, key);
        element.setAttribute (valueAttribute, value);
        out << "  " << element.toString (format) << "\r\n";
    }

    out << "</" << fileTag << ">\r\n";
    return out.toString();
}

//==============================================================================
namespace
{
constexpr int lockTimeoutMs = 3000;
} // namespace

// Holds the lock across processes for the life of one read or write: an exclusive flock
// on a file beside the settings file, which the holder removes before letting go, so no
// lock file stays behind. A waiter that gets the lock on a file removed meanwhile holds
// nothing and tries again with the file now there. flock belongs to the open file, so
// two stores of one process exclude each other as two processes do.
class SettingsStore::Lock
{
public:
    explicit Lock (SettingsStore& s) : threadScope (s.threadLock), path (s.getLockFile().getFullPathName())
    {
        // A process that hangs while holding the lock must not freeze every editor: after
        // the timeout the change goes ahead unlocked rather than being lost. So does a
        // change when there is no folder to hold the lock file.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lockTimeoutMs;
        s.getLockFile().getParentDirectory().createDirectory();

        for (auto attempt = tryLock(); attempt == Attempt::busy; attempt = tryLock())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                break;
            juce::Thread::sleep (5);
        }
    }

    ~Lock()
    {
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        if (fd >= 0)
        {
            ::unlink (path.toRawUTF8());
            ::close (fd);
        }
#else
        if (locked)
            processLock.exit();
#endif
    }

private:
    enum class Attempt
    {
        locked,
        busy,
        impossible
    };

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    Attempt tryLock()
    {
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Attempt::impossible;

        struct stat held {}, named {};
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &held) == 0 && ::stat (path.toRawUTF8(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return Attempt::locked;

        ::close (fd);
        fd = -1;
        return Attempt::busy;
    }

    int fd = -1;
#else
    Attempt tryLock()
    {
        locked = processLock.enter (0);
        return locked ? Attempt::locked : Attempt::busy;
    }

    juce::InterProcessLock processLock { "Brennix-settings" };
    bool locked = false;
#endif

    const juce::ScopedLock threadScope;
    const juce::String path;

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

//==============================================================================
SettingsStore::SettingsStore() : SettingsStore (getDefaultSettingsFile()) {}

SettingsStore::SettingsStore (const juce::File& settingsFile) : file (settingsFile)
{
    const Lock lock (*this);
    reloadLocked();
}

// Changes a failed save held back get one more chance on the way out.
SettingsStore::~SettingsStore()
{
    savePending();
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

juce::File SettingsStore::getLockFile() const { return file.getSiblingFile (file.getFileName() + ".lock"); }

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

void SettingsStore::keepDamagedFileAside()
{
    // A rename: whatever the name points to (a FIFO, a device, a folder) is never opened.
    file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling (false));
}

void SettingsStore::reloadLocked()
{
    // The file is the truth. A file that exists but does not read (not a regular file,
    // too large, no settings document, nested too deep) is kept aside, and what was held
    // stays, which the next save writes.
    if (const auto text = readRegularTextFile (file, maxSettingsFileBytes))
    {
        if (! parseSettingsText (*text, values))
            keepDamagedFileAside();
    }
    else if (std::filesystem::symlink_status (std::filesystem::path (file.getFullPathName().toStdString())).type()
             != std::filesystem::file_type::not_found)
    {
        keepDamagedFileAside();
    }
    else
    {
        values.clear();
    }

    // Changes that could not be saved stay in force until a save succeeds.
    for (const auto& [key, value] : pending.all())
        values.set (key, value);
    for (const auto& removal : pendingRemovals.all())
        values.remove (removal.first);

    loaded = stampOnDisk();
}

void SettingsStore::reloadIfChangedOnDisk()
{
    if (stampOnDisk() == loaded)
        return;

    const Lock lock (*this);
    reloadLocked();
}

bool SettingsStore::hasUnsavedChanges() const
{
    const juce::ScopedLock sl (threadLock);
    return pending.size() + pendingRemovals.size() > 0;
}

juce::Result SettingsStore::getLastSaveResult() const
{
    const juce::ScopedLock sl (threadLock);
    return lastSave;
}

juce::Result SettingsStore::savePending()
{
    // Nothing held: no lock file, no read, no write.
    if (! hasUnsavedChanges())
        return juce::Result::ok();

    return write ({}, {});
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
    return values.find (key) != nullptr;
}

bool SettingsStore::getBool (const juce::String& key, bool defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    const auto* value = values.find (key);
    return value != nullptr ? value->getIntValue() != 0 : defaultValue;
}

double SettingsStore::getDouble (const juce::String& key, double defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    const auto* stored = values.find (key);
    if (stored == nullptr)
        return defaultValue;

    // A value that is no number (hand-edited file) reads as the default, not as 0.
    const auto text = stored->trim();
    const auto value = text.getDoubleValue();
    if (! std::isfinite (value) || (value == 0.0 && ! text.containsOnly ("+-0.eE")))
        return defaultValue;

    return value;
}

juce::String SettingsStore::getString (const juce::String& key, const juce::String& defaultValue)
{
    const juce::ScopedLock sl (threadLock);
    reloadIfChangedOnDisk();
    const auto* value = values.find (key);
    return value != nullptr ? *value : defaultValue;
}

juce::Result SettingsStore::setBool (const juce::String& key, bool value) { return write ({ { key, value } }, {}); }
juce::Result SettingsStore::setDouble (const juce::String& key, double value) { return write ({ { key, value } }, {}); }
juce::Result SettingsStore::setString (const juce::String& key, const juce::String& value) { return write ({ { key, value } }, {}); }

juce::Result SettingsStore::setValues (std::initializer_list<std::pair<juce::String, juce::var>> changes)
{
    return write (changes, {});
}

juce::Result SettingsStore::removeKey (const juce::String& key)
{
    return write ({}, key);
}

namespace
{
// What a key held before a change, put back when the change is refused.
struct HeldBefore
{
    juce::String key;
    std::optional<juce::String> value, pendingValue;
    bool pendingRemoval = false;
};

std::optional<juce::String> copyOf (const juce::String* value)
{
    return value != nullptr ? std::optional<juce::String> (*value) : std::nullopt;
}

void putBack (SettingsValues& values, const juce::String& key, const std::optional<juce::String>& value)
{
    if (value.has_value())
        values.set (key, *value);
    else
        values.remove (key);
}
} // namespace

juce::Result SettingsStore::write (std::initializer_list<std::pair<juce::String, juce::var>> changes, const juce::String& keyToRemove)
{
    const Lock lock (*this);
    reloadLocked();

    std::vector<HeldBefore> before;
    const auto remember = [&] (const juce::String& key)
    {
        before.push_back ({ key, copyOf (values.find (key)), copyOf (pending.find (key)),
                            pendingRemovals.find (key) != nullptr });
    };

    for (const auto& [key, value] : changes)
    {
        if (key.isEmpty())
            continue;

        remember (key);
        values.set (key, value.toString());
        pending.set (key, value.toString());
        pendingRemovals.remove (key);
    }

    if (keyToRemove.isNotEmpty())
    {
        remember (keyToRemove);
        values.remove (keyToRemove);
        pending.remove (keyToRemove);
        pendingRemovals.set (keyToRemove, {});
    }

    // A file the reader would refuse is never written: it would be kept aside as damaged
    // at the next read, and every setting in it lost. The change goes, all else stays.
    const auto text = settingsText (values);
    if ((juce::int64) text.getNumBytesAsUTF8() > maxSettingsFileBytes)
    {
        for (auto held = before.rbegin(); held != before.rend(); ++held)
        {
            putBack (values, held->key, held->value);
            putBack (pending, held->key, held->pendingValue);
            putBack (pendingRemovals, held->key, held->pendingRemoval ? std::optional<juce::String> (juce::String()) : std::nullopt);
        }
        lastSave = juce::Result::fail ("the file would pass its " + juce::String (maxSettingsFileBytes / (1024 * 1024))
                                       + " MB limit");
        return lastSave;
    }

    // A new file renamed over the old one only once it is whole: readers never see half a
    // file, a full disk leaves the old one as it was, and whatever the old name pointed
    // to (a FIFO, a device) is never opened.
    lastSave = file.getParentDirectory().createDirectory();
    if (lastSave.wasOk())
        lastSave = replaceTextFile (file, text);

    if (lastSave.wasOk())
    {
        pending.clear();
        pendingRemovals.clear();
        loaded = stampOnDisk();
    }

    return lastSave;
}
} // namespace brennix::ui
