#include "editor/LocalFiles.h"

#include <algorithm>
#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace brennix::ui
{
std::optional<juce::String> readRegularTextFile (const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File() || maxBytes < 0)
        return std::nullopt;

    juce::MemoryBlock bytes;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;

    struct stat info {};
    const auto regular = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes;
    if (! regular)
    {
        ::close (fd);
        return std::nullopt;
    }

    // The size may grow while reading: never read more than the cap.
    bytes.setSize ((size_t) maxBytes + 1);
    size_t total = 0;
    for (;;)
    {
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (got < 0)
        {
            ::close (fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        total += (size_t) got;
        if (total > (size_t) maxBytes)
        {
            ::close (fd);
            return std::nullopt;
        }
    }
    ::close (fd);
    bytes.setSize (total);
#else
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return std::nullopt;
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxBytes)
        return std::nullopt;
#endif

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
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
