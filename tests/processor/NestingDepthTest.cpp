/*
 * Tests the nesting-depth measure that guards XML and JSON reading. xmlNestingDepth and
 * jsonNestingDepth return a depth, or -1 for text they refuse. parseOutsideXml and
 * parseOutsideJson accept text up to maxNestingDepth and reject anything deeper. The processor's
 * own saved state must pass the check and be readable from its binary chunk.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "processor/NestingDepth.h"

namespace
{
// Shorthand for building deep test texts.
juce::String repeated (const char* piece, int times) { return juce::String::repeatedString (piece, times); }

struct DepthCase
{
    const char* name;
    juce::String text;
    int depth; // -1: refused
};

TEST (NestingDepth, XmlIsMeasuredAsTheParserReadsItAndWhatItCannotFollowIsRefused)
{
    // Comments, CDATA, quoted values and references are skipped without counting. Text after the
    // root is ignored. Unclosed opens still count, so 20000 unclosed tags give 20000 and are not
    // refused. The refused cases return -1.
    const DepthCase cases[] = {
        { "empty", "", 0 },
        { "one element", "<a/>", 0 },
        { "header and comment", "<?xml version=\"1.0\"?>\n<!-- <b><b><b> -->\n<a x=\"1\"></a>", 1 },
        { "three deep", "<a><b><c/></b><b><c></c></b></a>", 3 },
        { "quoted > and /> do not end the tag", "<a x=\"1>2\" y='/>'><b></b></a>", 2 },
        { "CDATA holds no tags", "<a><![CDATA[<b><b><b>]]></a>", 1 },
        { "references", "<a x=\"&amp;&#38;&#x26;&quot;\">&lt;&gt;&apos;</a>", 1 },
        { "close tags count down", "<r>" + repeated ("<a></a>", 50) + "</r>", 2 },
        { "nothing after the root is read", "<r/><a><a><a>", 0 },
        { "DOCTYPE", "<!DOCTYPE a [<!ENTITY e \"<b>&e;</b>\">]><a>&e;</a>", -1 },
        { "< inside a quoted value", "<a x=\"<b>\"></a>", -1 },
        { "< inside a tag", "<a <!-- c --> x=\"1\"></a>", -1 },
        { "a reference with no ; soon", "<a>&x </a> ;<a></a></a>", -1 },
        { "an unterminated comment", "<a><!-- </a>", -1 },
        { "an unterminated quoted value", "<a x=\"1></a>", -1 },
        { "more closes than opens", "</a><a><a>", -1 },
        { "limit", repeated ("<a>", brennix::maxNestingDepth) + repeated ("</a>", brennix::maxNestingDepth), brennix::maxNestingDepth },
        { "deep", repeated ("<a>", 20000), 20000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brennix::xmlNestingDepth (c.text), c.depth) << c.name;
}

TEST (NestingDepth, JsonSkipsStringsInEitherQuoteWithTheirEscapes)
{
    // Brackets inside either kind of quote are skipped, including escaped quotes. Only the first
    // top-level value is read.
    const DepthCase cases[] = {
        { "empty", "", 0 },
        { "theme", "{ \"bg\": { \"ground\": \"#000000\" }, \"name\": \"x\" }", 2 },
        { "brackets in strings", "[\"[[[\", '{{{', \"\\\"[[\", '\\'{{']", 1 },
        { "more closes than opens", "]][[[[", -1 },
        { "nothing after the outermost value is read", "[] [[[[", 1 },
        { "limit", repeated ("[", brennix::maxNestingDepth) + repeated ("]", brennix::maxNestingDepth), brennix::maxNestingDepth },
        { "deep objects", repeated ("{\"a\":", 20000), 20000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brennix::jsonNestingDepth (c.text), c.depth) << c.name;
}

TEST (NestingDepth, TextUpToTheLimitParsesAndOneLevelMoreIsRefused)
{
    // xmlOf wraps depth-1 nested a elements inside r, so the text is depth levels deep.
    const auto xmlOf = [] (int depth) { return "<r>" + repeated ("<a>", depth - 1) + repeated ("</a>", depth - 1) + "</r>"; };
    const auto jsonOf = [] (int depth) { return repeated ("[", depth) + repeated ("]", depth); };

    // Exactly maxNestingDepth parses, and one level more returns null for XML and a void var for
    // JSON.
    EXPECT_NE (brennix::parseOutsideXml (xmlOf (brennix::maxNestingDepth)), nullptr);
    EXPECT_EQ (brennix::parseOutsideXml (xmlOf (brennix::maxNestingDepth + 1)), nullptr);
    EXPECT_TRUE (brennix::parseOutsideJson (jsonOf (brennix::maxNestingDepth)).isArray());
    EXPECT_TRUE (brennix::parseOutsideJson (jsonOf (brennix::maxNestingDepth + 1)).isVoid());
}

TEST (NestingDepth, WhatTheProcessorWritesPassesTheCheckAndReadsBackFromItsChunk)
{
    BrennixAudioProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // Gets the XML text from the processor's binary state chunk.
    const auto text = brennix::xmlTextOfBinaryChunk (chunk.getData(), (int) chunk.getSize());
    ASSERT_TRUE (text.startsWith ("<?xml"));
    EXPECT_EQ (brennix::xmlNestingDepth (text), 2) << "root and MACROS hold children";
    EXPECT_EQ (brennix::xmlNestingDepth (processor.getStateXml()->toString()), 2);

    // Both a chunk cut to 8 bytes and 8 bytes of plain text give empty text.
    EXPECT_TRUE (brennix::xmlTextOfBinaryChunk (chunk.getData(), 8).isEmpty());
    EXPECT_TRUE (brennix::xmlTextOfBinaryChunk ("PARAMS..", 8).isEmpty());
}
} // namespace
