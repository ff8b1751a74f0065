#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The framework's XML and JSON parsers recurse once per nesting level, so a text nested
// some thousands deep overflows the stack of whatever thread parses it (a host's state
// thread has far less than the main thread). Every XML or JSON text that comes from
// outside (a host's chunk, a preset, theme or settings file, a theme stored in the
// settings) is measured here first, without recursion, and parsed only when it nests
// no deeper than maxNestingDepth.
namespace brennix
{
// Everything this program writes nests at most three deep (a state's root, its "MACROS"
// and each "MACRO"; a theme's object and its groups); 32 leaves room for hand-edited
// files and stays far below any stack's limit.
constexpr int maxNestingDepth = 32;

// The deepest element nesting of an XML text, read the way the framework's parser reads
// it; -1 when the text cannot be measured safely: a DOCTYPE (the parser expands its
// entities into elements, recursively, and follows its SYSTEM references), a "<" inside a
// tag, a reference that does not end in ";" soon, an unterminated comment, CDATA section or
// quoted value. None of these occurs in what the framework writes.
int xmlNestingDepth (const juce::String& text);

// The deepest nesting of arrays and objects of a JSON text (strings in either quote
// skipped, as the framework's parser does).
int jsonNestingDepth (const juce::String& text);

// The framework's parsers behind that check: null (or a void var) for a text that fails
// it, exactly as for a text that does not parse.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
juce::var parseOutsideJson (const juce::String& text);

// The XML text inside a chunk made by juce::AudioProcessor::copyXmlToBinary (what
// getXmlFromBinary would parse); empty when the chunk has no such text.
juce::String xmlTextOfBinaryChunk (const void* data, int sizeInBytes);
} // namespace brennix
