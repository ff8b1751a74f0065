#include "editor/LocalFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace brennix::ui
{
namespace
{
juce::String systemMessage (int error)
{
    return juce::String (std::generic_category().message (error));
}

juce::String tooLarge (juce::int64 maxBytes)
{
    return "it is larger than " + juce::File::descriptionOfSizeInBytes (maxBytes) + ", the most read from a file of its kind";
}
} // namespace

std::optional<juce::String> readRegularTextFile (const juce::File& file, juce::int64 maxBytes, juce::String* whyNot)
{
    const auto refuse = [whyNot] (const juce::String& reason) -> std::optional<juce::String>
    {
        if (whyNot != nullptr)
            *whyNot = reason;
        return std::nullopt;
    };

    if (file == juce::File() || maxBytes < 0)
        return refuse ("no file was given");

    juce::MemoryBlock bytes;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse (systemMessage (errno));

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
    {
        const auto reason = S_ISDIR (info.st_mode)   ? juce::String ("it is a folder")
                            : ! S_ISREG (info.st_mode) ? juce::String ("it is not a regular file")
                                                       : tooLarge (maxBytes);
        ::close (fd);
        return refuse (reason);
    }

    // The size may grow while reading: never read more than the cap.
    bytes.setSize ((size_t) maxBytes + 1);
    size_t total = 0;
    for (;;)
    {
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (got < 0)
        {
            const auto error = errno;
            ::close (fd);
            return refuse (systemMessage (error));
        }
        if (got == 0)
            break;
        total += (size_t) got;
        if (total > (size_t) maxBytes)
        {
            ::close (fd);
            return refuse (tooLarge (maxBytes));
        }
    }
    ::close (fd);
    bytes.setSize (total);
#else
    if (! file.existsAsFile())
        return refuse ("it is not a file");
    if (file.getSize() > maxBytes)
        return refuse (tooLarge (maxBytes));
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxBytes)
        return refuse ("it could not be read");
#endif

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

namespace
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// The file a name stands for once symbolic links are followed: the link's target (taken
// from the link's folder when relative), then that one's, and so on; a link to a file not
// there yet gives the name the write creates. A loop of links gives nothing, after as
// many steps as the system itself follows.
std::optional<std::filesystem::path> followLinks (std::filesystem::path path)
{
    for (int step = 0; step <= 40; ++step)
    {
        std::error_code error;
        if (! std::filesystem::is_symlink (std::filesystem::symlink_status (path, error)))
            return path;

        const auto target = std::filesystem::read_symlink (path, error);
        if (error)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

juce::Result failure (int error)
{
    return juce::Result::fail (systemMessage (error));
}
#endif
} // namespace

std::string temporaryFileName (const std::string& name, const std::string& suffix, size_t nameLimit)
{
    const auto room = nameLimit > suffix.size() + 1 ? nameLimit - suffix.size() - 1 : 0;
    auto cut = std::min (name.size(), room);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
        --cut;

    return "." + name.substr (0, cut) + suffix;
}

juce::Result replaceFileContents (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File())
        return juce::Result::fail ("No file given");

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto followed = followLinks (std::filesystem::path (file.getFullPathName().toStdString()));
    if (! followed.has_value())
        return failure (ELOOP);

    const auto target = followed->string();
    const auto folder = followed->parent_path();

    struct stat old {};
    const auto replacing = ::stat (target.c_str(), &old) == 0 && S_ISREG (old.st_mode);

    // A hidden name of this process's own beside the file: the rename stays within one
    // file system, and a list of "*.xml" or "*.json" never shows the half-written copy.
    static std::atomic<unsigned> serial { 0 };
    std::string temporary;
    int fd = -1;
    auto nameLimit = ::pathconf (folder.c_str(), _PC_NAME_MAX);
    if (nameLimit <= 0)
        nameLimit = 255;
    for (int attempt = 0; fd < 0; ++attempt)
    {
        const auto suffix = "." + std::to_string (::getpid()) + "-" + std::to_string (++serial) + ".tmp";
        temporary = (folder / temporaryFileName (followed->filename().string(), suffix, (size_t) nameLimit)).string();
        fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            return failure (errno);
    }

    int error = 0;
    // The permissions the user gave the file stay; failing that, the new file has the
    // usual ones, which is no reason to lose the write.
    if (replacing)
        (void) ::fchmod (fd, old.st_mode & 07777);

    // A full disk or a size limit often takes part of a write and refuses the rest: every
    // write counts, up to the last byte.
    auto* next = static_cast<const char*> (data);
    for (auto remaining = size; remaining > 0 && error == 0;)
    {
        const auto written = ::write (fd, next, remaining);
        if (written < 0)
        {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (written == 0)
        {
            error = ENOSPC;
            continue;
        }
        next += written;
        remaining -= (size_t) written;
    }

    // Space a file system promises on write may still run out when the data reaches the
    // disk (network and copy-on-write file systems): the sync and the close report that.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename (temporary.c_str(), target.c_str()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.c_str());
        return failure (error);
    }

    // The rename reaches the disk with the folder's sync. The file under the name is the
    // whole new one either way, so a folder that cannot be synced fails nothing.
    if (const int dir = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        (void) ::fsync (dir);
        ::close (dir);
    }
    return juce::Result::ok();
#else
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return out.getStatus();
        if (! out.write (data, size))
            return juce::Result::fail ("The file could not be written");
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }
    if (temporary.getFile().getSize() != (juce::int64) size || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced");
    return juce::Result::ok();
#endif
}

juce::Result replaceTextFile (const juce::File& file, const juce::String& text, juce::int64 maxBytes)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");
    if ((juce::int64) bytes.getDataSize() > maxBytes)
        return juce::Result::fail ("it would be larger than " + juce::File::descriptionOfSizeInBytes (maxBytes)
                                   + ", the most that can be read back");
    return replaceFileContents (file, bytes.getData(), bytes.getDataSize());
}

juce::StringArray revealFolderCommand (const juce::File& folder)
{
#if JUCE_MAC
    return { "open", folder.getFullPathName() };
#else
    return { "xdg-open", folder.getFullPathName() };
#endif
}

bool revealFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    folder.startAsProcess();
    return true;
#else
    // Openers started earlier are kept until they have finished, so none is left behind
    // as a zombie process; asking whether one runs reaps it.
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (auto& p) { return ! p->isRunning(); }),
                   openers.end());

    auto opener = std::make_unique<juce::ChildProcess>();
    if (! opener->start (revealFolderCommand (folder), 0))
        return false;

    openers.push_back (std::move (opener));
    return true;
#endif
}
} // namespace brennix::ui
