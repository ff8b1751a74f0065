/*
 * Tests saving and restoring the processor's state through host chunks and preset files. Helpers
 * capture a Snapshot of plain parameter values, preset identity, dirty flag and the four macros,
 * and stateWith edits the processor's own state XML before encoding it again, so each test alters
 * only what it means to. The tests cover round trips into a fresh instance, the layout of the
 * saved children, upgrading and clamping of older or damaged values, macro fallbacks, damaged and
 * random chunks, undo history, the split between preset loads and host loads, and locking when a
 * host calls from another thread.
 */
#include <gtest/gtest.h>

#include "processor/BrennixAudioProcessor.h"
#include "support/ParameterRig.h"
#include "processor/PresetCatalogue.h"

#include <cmath>
#include <thread>

using brennix::test::getParameter;
using brennix::test::setParameter;

namespace
{
// Everything a load is expected to restore, in a form by which two instances can be compared.
struct Snapshot
{
    std::vector<float> values; // plain values (snapped for choices and switches), in layout order
    juce::String name, source;
    bool dirty = false;
    std::array<BrennixAudioProcessor::Macro, 4> macros;
};

Snapshot snapshot (BrennixAudioProcessor& p)
{
    Snapshot s;
    for (int i = 0; i < p.getNumSynthParameters(); ++i)
    {
        auto* parameter = p.getSynthParameter (i);
        // getValue is normalized; convertFrom0to1 turns it back into the parameter's own units, so
        // a mismatch reads in those units.
        s.values.push_back (parameter->convertFrom0to1 (parameter->getValue()));
    }
    s.name = p.getPresetName();
    s.source = p.getPresetSource();
    s.dirty = p.presetDirty.load();
    for (int i = 0; i < 4; ++i)
        s.macros[(size_t) i] = p.getMacro (i);
    return s;
}

void expectSame (const Snapshot& a, const Snapshot& b, BrennixAudioProcessor& p)
{
    // The size check is an ASSERT, so the loop never indexes past the shorter vector; each failing
    // value names its parameter ID.
    ASSERT_EQ (a.values.size(), b.values.size());
    for (size_t i = 0; i < a.values.size(); ++i)
        EXPECT_FLOAT_EQ (a.values[i], b.values[i]) << p.getSynthParameter ((int) i)->getParameterID();
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.source, b.source);
    EXPECT_EQ (a.dirty, b.dirty);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (a.macros[i].name, b.macros[i].name);
        EXPECT_EQ (a.macros[i].destination, b.macros[i].destination);
        EXPECT_EQ (a.macros[i].depth, b.macros[i].depth);
    }
}

juce::MemoryBlock chunkOf (BrennixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Wraps any XML in the binary form copyXmlToBinary writes, so a chunk with a foreign root still
// decodes and reaches the processor's own checks; the jassert acts only in debug builds.
juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);
    jassert (xml != nullptr);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void load (BrennixAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> stateXmlOf (BrennixAudioProcessor& p)
{
    const auto block = chunkOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The state of `p` with extra children or PARAM values, as a chunk.
juce::MemoryBlock stateWith (BrennixAudioProcessor& p, const std::function<void (juce::XmlElement&)>& edit)
{
    // Starts from the live state, so everything the edit leaves alone matches what the processor
    // already holds.
    auto xml = stateXmlOf (p);
    edit (*xml);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// The first PARAM child whose id matches, or nullptr when none does.
juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// Counts direct children only; children of nested elements are not reached.
int countChildren (const juce::XmlElement& root, const juce::String& tag)
{
    int n = 0;
    for (auto* child : root.getChildIterator())
        n += child->hasTagName (tag) ? 1 : 0;
    return n;
}
} // namespace

TEST (ProcessorState, RoundTripIntoAFreshInstanceKeepsEverything)
{
    BrennixAudioProcessor first;

    // Bindings and a view come in through a state, the way a host restores a song.
    load (first, stateWith (first, [] (juce::XmlElement& root)
    {
        auto* learn = root.createNewChildElement ("MIDILEARN");
        auto* a = learn->createNewChildElement ("MAP");
        a->setAttribute ("cc", 1);
        a->setAttribute ("param", "filterCutoff");
        auto* b = learn->createNewChildElement ("MAP");
        b->setAttribute ("cc", 74);
        b->setAttribute ("param", "mod8Amount");
        root.getChildByName ("UISTATE")->setAttribute ("activeView", 3);
    }));

    // A fixed seed gives the same random values on every run, so a failure repeats.
    juce::Random random (0x5eed);
    for (int i = 0; i < first.getNumSynthParameters(); ++i)
        first.getSynthParameter (i)->setValueNotifyingHost (random.nextFloat());

    // readMacros reads a MACROS child under a PARAMS tree. Worked: macro i targets parameter i ×
    // 10 (0, 10, 20, 30) with depths −0.75, −0.5, −0.25 and 0, all inside the ±1 clamp.
    juce::ValueTree macros ("PARAMS");
    juce::ValueTree node ("MACROS");
    for (int i = 0; i < 4; ++i)
    {
        juce::ValueTree m ("MACRO");
        m.setProperty ("index", i, nullptr).setProperty ("name", "M" + juce::String (i), nullptr)
         .setProperty ("dest", first.getSynthParameter (i * 10)->getParameterID(), nullptr)
         .setProperty ("depth", -0.75 + 0.25 * i, nullptr);
        node.appendChild (m, nullptr);
    }
    macros.appendChild (node, nullptr);
    first.readMacros (macros);
    // setPresetInfo clears the flag and the drive move after it sets it again, so the chunk must
    // carry presetDirty as true.
    first.setPresetInfo ("my sound", "user:/home/someone/Brennix/User/my sound.xml");
    setParameter (first, "drive", 7.5f);
    ASSERT_TRUE (first.presetDirty.load());

    const auto before = snapshot (first);
    const auto chunk = chunkOf (first);

    // A fresh instance holds the initial preset; matching the snapshot shows that values,
    // identity, flag and macros all came from the chunk.
    BrennixAudioProcessor second;
    load (second, chunk);
    expectSame (before, snapshot (second), second);

    const auto again = stateXmlOf (second);
    ASSERT_NE (again, nullptr);
    const auto* learn = again->getChildByName ("MIDILEARN");
    ASSERT_NE (learn, nullptr);
    // Both maps survive, in the order they were stored.
    ASSERT_EQ (learn->getNumChildElements(), 2);
    EXPECT_EQ (learn->getChildElement (0)->getIntAttribute ("cc"), 1);
    EXPECT_EQ (learn->getChildElement (0)->getStringAttribute ("param"), "filterCutoff");
    EXPECT_EQ (learn->getChildElement (1)->getIntAttribute ("cc"), 74);
    EXPECT_EQ (learn->getChildElement (1)->getStringAttribute ("param"), "mod8Amount");

    const auto* ui = again->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "my sound");
    EXPECT_EQ (ui->getIntAttribute ("activeView"), 3);
    EXPECT_TRUE (ui->getBoolAttribute ("presetDirty"));
}

TEST (ProcessorState, SaveLoadSaveHoldsOneOfEachChildInOrder)
{
    BrennixAudioProcessor processor;
    auto first = stateXmlOf (processor);
    ASSERT_NE (first, nullptr);
    // A default state has 157 PARAM children and one MACROS; the checks below pin UISTATE as the
    // last child and MACROS as the one before it.
    EXPECT_EQ (countChildren (*first, "MACROS"), 1);
    EXPECT_EQ (countChildren (*first, "MIDILEARN"), 0) << "no binding, no MIDILEARN";
    EXPECT_EQ (countChildren (*first, "UISTATE"), 1);
    EXPECT_EQ (countChildren (*first, "PARAM"), 157);
    EXPECT_TRUE (first->getChildElement (first->getNumChildElements() - 1)->hasTagName ("UISTATE"));
    EXPECT_TRUE (first->getChildElement (first->getNumChildElements() - 2)->hasTagName ("MACROS"));

    // Three reloads of its own chunk must neither add a second MACROS or UISTATE nor change
    // either.
    for (int round = 0; round < 3; ++round)
    {
        load (processor, chunkOf (processor));
        auto again = stateXmlOf (processor);
        EXPECT_EQ (countChildren (*again, "MACROS"), 1);
        EXPECT_EQ (countChildren (*again, "UISTATE"), 1);
        // With false, attributes must also appear in the same order.
        EXPECT_TRUE (again->getChildByName ("UISTATE")->isEquivalentTo (first->getChildByName ("UISTATE"), false));
        EXPECT_TRUE (again->getChildByName ("MACROS")->isEquivalentTo (first->getChildByName ("MACROS"), false));
    }
}

TEST (ProcessorState, ChunkWithoutLearnOrUiStateClearsBindingsAndIdentity)
{
    BrennixAudioProcessor processor;
    load (processor, stateWith (processor, [] (juce::XmlElement& root)
    {
        auto* map = root.createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
        map->setAttribute ("cc", 20);
        map->setAttribute ("param", "drive");
    }));
    ASSERT_NE (stateXmlOf (processor)->getChildByName ("MIDILEARN"), nullptr);

    // A chunk without these two children clears the bindings, resets name and source to empty and
    // the flag to clean, instead of keeping what the earlier load set.
    load (processor, stateWith (processor, [] (juce::XmlElement& root)
    {
        root.deleteAllChildElementsWithTagName ("MIDILEARN");
        root.deleteAllChildElementsWithTagName ("UISTATE");
    }));
    EXPECT_EQ (stateXmlOf (processor)->getChildByName ("MIDILEARN"), nullptr);
    EXPECT_EQ (processor.getPresetName(), "");
    EXPECT_EQ (processor.getPresetSource(), "");
    EXPECT_FALSE (processor.presetDirty.load());
}

TEST (ProcessorState, BadLearnMapsAreSkipped)
{
    BrennixAudioProcessor processor;
    load (processor, stateWith (processor, [] (juce::XmlElement& root)
    {
        auto* learn = root.createNewChildElement ("MIDILEARN");
        // Only { "7", "lfo1Shape" } survives: 128 and −1 fall outside the MIDI CC range 0 to 127,
        // "noSuchParameter" is no parameter ID and "" names none.
        const std::pair<const char*, const char*> maps[] = {
            { "128", "drive" }, { "-1", "drive" }, { "5", "noSuchParameter" }, { "6", "" }, { "7", "lfo1Shape" },
        };
        for (const auto& [cc, param] : maps)
        {
            auto* map = learn->createNewChildElement ("MAP");
            map->setAttribute ("cc", cc);
            map->setAttribute ("param", param);
        }
        learn->createNewChildElement ("MAP")->setAttribute ("param", "drive"); // no cc
        // A child with another tag is ignored even though it carries a cc.
        learn->createNewChildElement ("OTHER")->setAttribute ("cc", 9);
    }));

    const auto xml = stateXmlOf (processor);
    const auto* learn = xml->getChildByName ("MIDILEARN");
    ASSERT_NE (learn, nullptr);
    ASSERT_EQ (learn->getNumChildElements(), 1);
    EXPECT_EQ (learn->getChildElement (0)->getIntAttribute ("cc"), 7);
    EXPECT_EQ (learn->getChildElement (0)->getStringAttribute ("param"), "lfo1Shape");
}

TEST (ProcessorState, OlderAndDamagedValuesAreUpgraded)
{
    // One state edit per case: values are stored as text, the removed PARAMs are deleted first,
    // then checkId is read back in plain units.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored; // PARAM id, value
        std::vector<const char*> removed;                        // PARAMs left out
        const char* checkId;
        float expected;
    };

    // Worked: stereoMode 0 without stereoWidth gives width 1, while stereoMode 1 without it gives
    // 0; a missing driveMix follows driveEnabled, 0 or 1; a value already present wins over both.
    // Cutoff text that is not finite, or beyond float, reads as 20000, zero is raised to 20, and a
    // choice index of 17 falls to 3.
    const Case cases[] = {
        { "wide switch without width", { { "stereoMode", "0" } }, { "stereoWidth" }, "stereoWidth", 1.0f },
        { "mono switch without width", { { "stereoMode", "1" }, { "stereoWidth", "0.4" } }, {}, "stereoWidth", 0.4f },
        { "mono switch, width missing", { { "stereoMode", "1" } }, { "stereoWidth" }, "stereoWidth", 0.0f },
        { "width already there", { { "stereoMode", "0" }, { "stereoWidth", "0.3" } }, {}, "stereoWidth", 0.3f },
        { "drive switched off", { { "driveEnabled", "0" } }, { "driveMix" }, "driveMix", 0.0f },
        { "drive switched on", { { "driveEnabled", "1" } }, { "driveMix" }, "driveMix", 1.0f },
        { "drive mix already there", { { "driveEnabled", "0" }, { "driveMix", "0.6" } }, {}, "driveMix", 0.6f },
        { "cutoff not a number", { { "filterCutoff", "nan" } }, {}, "filterCutoff", 20000.0f },
        { "cutoff infinite", { { "filterCutoff", "inf" } }, {}, "filterCutoff", 20000.0f },
        { "cutoff minus infinity", { { "filterCutoff", "-inf" } }, {}, "filterCutoff", 20000.0f },
        { "cutoff beyond float", { { "filterCutoff", "1e39" } }, {}, "filterCutoff", 20000.0f },
        { "cutoff zero", { { "filterCutoff", "0" } }, {}, "filterCutoff", 20.0f },
        { "cutoff above range", { { "filterCutoff", "1e6" } }, {}, "filterCutoff", 20000.0f },
        { "choice above range", { { "lfo1Shape", "17" } }, {}, "lfo1Shape", 3.0f },
        { "level below range", { { "osc2Level", "-90" } }, {}, "osc2Level", -60.0f },
        { "output not a number", { { "outputGain", "nan" } }, {}, "outputGain", -6.0f },
        { "missing parameter takes its default", {}, { "reverbMix" }, "reverbMix", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrennixAudioProcessor processor;
        // The live values differ from every expected result, so a case passes only when the load
        // changed the value; reverbMix, for one, must read 0.25 from its default instead of
        // keeping 0.9.
        setParameter (processor, "stereoWidth", 0.5f);
        setParameter (processor, "driveMix", 0.5f);
        setParameter (processor, "reverbMix", 0.9f);

        load (processor, stateWith (processor, [&c] (juce::XmlElement& root)
        {
            // removeChildElement also deletes the child, because its second argument is true.
            for (auto* id : c.removed)
                root.removeChildElement (paramChild (root, id), true);
            for (const auto& [id, value] : c.stored)
            {
                auto* child = paramChild (root, id);
                // An id absent from the state gets a new PARAM appended.
                if (child == nullptr)
                {
                    child = root.createNewChildElement ("PARAM");
                    child->setAttribute ("id", id);
                }
                child->setAttribute ("value", value);
            }
        }));

        const auto value = getParameter (processor, c.checkId);
        EXPECT_TRUE (std::isfinite (value));
        // The tolerance scales with the value: 20 for an expected 20000, and 0.001 for anything up
        // to 1 in size.
        EXPECT_NEAR (value, c.expected, 1.0e-3f * std::max (1.0f, std::abs (c.expected)));
    }
}

TEST (ProcessorState, UnknownParametersAreKeptWithoutEffect)
{
    BrennixAudioProcessor processor;
    const auto before = snapshot (processor);
    load (processor, stateWith (processor, [] (juce::XmlElement& root)
    {
        auto* unknown = root.createNewChildElement ("PARAM");
        unknown->setAttribute ("id", "futureKnob");
        unknown->setAttribute ("value", 0.7);
        auto* odd = root.createNewChildElement ("PARAM");
        odd->setAttribute ("id", "anotherOne");
        odd->setAttribute ("value", "nan");
    }));

    auto after = snapshot (processor);
    // Identity is copied over, so the comparison covers parameters, flag and macros only.
    after.name = before.name;
    after.source = before.source;
    expectSame (before, after, processor);

    const auto xml = processor.getStateXml();
    auto* unknown = paramChild (*xml, "futureKnob");
    ASSERT_NE (unknown, nullptr) << "an unknown PARAM stays in the tree";
    // The state read back still holds the unknown PARAM with its value.
    EXPECT_DOUBLE_EQ (unknown->getDoubleAttribute ("value"), 0.7);
    EXPECT_NE (paramChild (*xml, "anotherOne"), nullptr);
}

TEST (ProcessorState, MacrosFallBackAndClamp)
{
    BrennixAudioProcessor processor;

    juce::ValueTree state ("PARAMS");
    juce::ValueTree node ("MACROS");
    // A void var or a nullptr leaves that property out of the MACRO node.
    auto add = [&node] (const juce::var& index, const char* name, const char* dest, const juce::var& depth)
    {
        juce::ValueTree m ("MACRO");
        if (! index.isVoid()) m.setProperty ("index", index, nullptr);
        if (name != nullptr) m.setProperty ("name", name, nullptr);
        if (dest != nullptr) m.setProperty ("dest", dest, nullptr);
        if (! depth.isVoid()) m.setProperty ("depth", depth, nullptr);
        node.appendChild (m, nullptr);
    };
    add (2, "HEAVY", "drive", 3.0);   // depth clamped
    add (1, nullptr, nullptr, -5.0);   // name and destination keep their defaults
    add (7, "LOST", "drive", 0.1);     // index out of range
    add ({}, "NONE", "drive", 0.1);    // no index
    add (3, "NAN", "subLevel", "nan"); // a depth that is not a number keeps the default
    state.appendChild (node, nullptr);
    processor.readMacros (state);

    // Macro 0 gets no entry and keeps its defaults; the entries with index 7 or no index change
    // nothing, and macro 1's −5 is clamped to −1.
    EXPECT_EQ (processor.getMacro (0).name, "GROW");
    EXPECT_EQ (processor.getMacro (0).depth, 0.5f);
    EXPECT_EQ (processor.getMacro (1).name, "MOTION");
    EXPECT_EQ (processor.getMacro (1).destination, "lfo1Depth");
    EXPECT_EQ (processor.getMacro (1).depth, -1.0f);
    EXPECT_EQ (processor.getMacro (2).name, "HEAVY");
    EXPECT_EQ (processor.getMacro (2).depth, 1.0f);
    EXPECT_EQ (processor.getMacro (3).name, "NAN");
    EXPECT_EQ (processor.getMacro (3).depth, 0.5f);

    // A state without MACROS restores the defaults.
    processor.readMacros (juce::ValueTree ("PARAMS"));
    EXPECT_EQ (processor.getMacro (2).name, "WEIGHT");
    EXPECT_EQ (processor.getMacro (2).destination, "subLevel");
    EXPECT_EQ (processor.getMacro (2).depth, 0.5f);
}

TEST (ProcessorState, DamagedChunksChangeNothing)
{
    BrennixAudioProcessor processor;
    setParameter (processor, "filterCutoff", 1234.0f);
    processor.setPresetInfo ("kept", "factory:reese_classic.xml");
    setParameter (processor, "drive", 3.0f);
    const auto before = snapshot (processor);
    const auto good = chunkOf (processor);

    // Builds a block by appending one byte for each listed value.
    auto bytes = [] (std::initializer_list<int> list)
    {
        juce::MemoryBlock block;
        for (auto b : list)
            block.append (&b, 1);
        return block;
    };

    // 4096 bytes from a fixed seed, the same on every run.
    juce::Random random (99);
    juce::MemoryBlock noise;
    for (int i = 0; i < 4096; ++i)
    {
        const auto b = (char) random.nextInt (256);
        noise.append (&b, 1);
    }

    struct Case { const char* name; juce::MemoryBlock data; };
    // The 8-byte case is the start of a good chunk with no XML after it; the two XML cases carry
    // the binary header but a root other than PARAMS.
    const Case cases[] = {
        { "empty block", {} },
        { "one byte", bytes ({ 0x21 }) },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "truncated to half", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "truncated by one byte", juce::MemoryBlock (good.getData(), good.getSize() - 1) },
        { "random bytes", noise },
        { "xml of another type", chunkFromXml ("<VST3PluginState><IComponent/></VST3PluginState>") },
        { "xml of another type with params", chunkFromXml ("<FOO><PARAM id=\"drive\" value=\"20\"/></FOO>") },
        { "plain xml text without the header", juce::MemoryBlock ("<PARAMS/>", 9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each bad block goes to the same instance, and none may move it from the snapshot taken
        // before.
        processor.setStateInformation (c.data.getData(), (int) c.data.getSize());
        expectSame (before, snapshot (processor), processor);
    }

    // A null pointer with a size, and a negative size, must be refused the same way.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.getData(), -5);
    expectSame (before, snapshot (processor), processor);
}

TEST (ProcessorState, RandomAndMutatedChunksNeverBreakTheInstance)
{
    BrennixAudioProcessor processor;
    const auto good = chunkOf (processor);
    const auto before = snapshot (processor);
    juce::Random random (0xf022);

    for (int round = 0; round < 1500; ++round)
    {
        // Blocks of 1 to 600 bytes, zero-filled, then overwritten with random bytes.
        juce::MemoryBlock data (1 + (size_t) random.nextInt (600), true);
        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = (char) random.nextInt (256);
        processor.setStateInformation (data.getData(), (int) data.getSize());
    }
    expectSame (before, snapshot (processor), processor);

    for (int round = 0; round < 1500; ++round)
    {
        // Unlike pure noise, mutating a good chunk can leave the header and much of the XML
        // intact.
        juce::MemoryBlock data (good);
        const int mutations = 1 + random.nextInt (8);
        for (int m = 0; m < mutations; ++m)
        {
            const auto at = (size_t) random.nextInt ((int) data.getSize());
            // Three kinds of change: any byte; a character from the 21-character text, so numbers
            // and tags are bent rather than wiped, with nextInt (21) never reaching the closing
            // null; or truncation just after position at, which keeps at least one byte.
            switch (random.nextInt (3))
            {
                case 0: data[at] = (char) random.nextInt (256); break;
                case 1: data[at] = "0123456789.-einf\"<>/ "[random.nextInt (21)]; break;
                default: data.setSize (at + 1); break;
            }
        }
        processor.setStateInformation (data.getData(), (int) data.getSize());

        // A mutated chunk may still load and change values, so only ranges are checked: each
        // normalized value finite in [0, 1] and each macro depth in [−1, 1].
        for (int i = 0; i < processor.getNumSynthParameters(); ++i)
        {
            const auto v = processor.getSynthParameter (i)->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
                << "round " << round << ": " << processor.getSynthParameter (i)->getParameterID();
        }
        for (int i = 0; i < 4; ++i)
        {
            const auto depth = processor.getMacro (i).depth;
            ASSERT_TRUE (std::isfinite (depth) && depth >= -1.0f && depth <= 1.0f);
        }
    }

    // A good chunk still loads afterwards.
    load (processor, good);
    expectSame (before, snapshot (processor), processor);
}

TEST (ProcessorState, LoadsClearTheUndoHistory)
{
    BrennixAudioProcessor processor;
    auto& undo = processor.getUndoManager();

    auto makeUndoable = [&processor, &undo]
    {
        // Each call opens a new transaction and adds one to drive, so there is a step to undo.
        undo.beginNewTransaction();
        setParameter (processor, "drive", getParameter (processor, "drive") + 1.0f);
        processor.getStateXml(); // flushes the change into the tree, through the undo manager
        return undo.canUndo();
    };

    ASSERT_TRUE (makeUndoable());
    const auto chunk = chunkOf (processor);
    // Reloading its own chunk still empties the history.
    load (processor, chunk);
    EXPECT_FALSE (undo.canUndo()) << "host state load";

    ASSERT_TRUE (makeUndoable());
    // A factory preset applied the same way must empty it too.
    EXPECT_TRUE (processor.applyPresetState (*brennix::presets::loadEmbeddedPresetXml ("tine_ep.xml")));
    EXPECT_FALSE (undo.canUndo()) << "preset load";
}

TEST (ProcessorState, PresetLoadKeepsBindingsAndIdentityHostLoadReplacesThem)
{
    BrennixAudioProcessor processor;
    // The host's state names the preset and marks it dirty, so the preset load below has identity
    // and bindings to keep.
    load (processor, stateWith (processor, [] (juce::XmlElement& root)
    {
        auto* map = root.createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
        map->setAttribute ("cc", 74);
        map->setAttribute ("param", "filterCutoff");
        auto* ui = root.getChildByName ("UISTATE");
        ui->setAttribute ("presetName", "from host");
        ui->setAttribute ("presetSource", "user:/tmp/a.xml");
        ui->setAttribute ("presetDirty", true);
    }));
    EXPECT_EQ (processor.getPresetName(), "from host");
    EXPECT_TRUE (processor.presetDirty.load()) << "a state that says dirty shows dirty";

    const auto preset = brennix::presets::loadEmbeddedPresetXml ("reese_classic.xml");
    ASSERT_NE (preset, nullptr);
    EXPECT_TRUE (processor.applyPresetState (*preset)) << "a parameter tree is applied";

    // The preset load clears the flag but leaves name, source and bindings to the caller.
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (processor.getPresetName(), "from host") << "the caller sets the identity after a preset load";
    EXPECT_EQ (processor.getPresetSource(), "user:/tmp/a.xml");
    EXPECT_NE (stateXmlOf (processor)->getChildByName ("MIDILEARN"), nullptr) << "bindings survive a preset load";
    EXPECT_EQ (getParameter (processor, "stereoWidth"), 1.0f) << "the preset's wide switch was upgraded";
    EXPECT_NEAR (getParameter (processor, "filterCutoff"), 700.0f, 0.5f);

    // A preset file that is not a parameter tree changes nothing.
    const auto before = snapshot (processor);
    // A manifest root is not a parameter tree; the call returns false and the snapshot stays as it
    // was.
    EXPECT_FALSE (processor.applyPresetState (*juce::parseXML ("<presetManifest><category/></presetManifest>")))
        << "a file that is not a parameter tree is refused";
    expectSame (before, snapshot (processor), processor);
}

TEST (ProcessorState, PresetFilesRoundTripThroughGetStateXml)
{
    BrennixAudioProcessor source;
    juce::Random random (7);
    for (int i = 0; i < source.getNumSynthParameters(); ++i)
        source.getSynthParameter (i)->setValueNotifyingHost (random.nextFloat());

    const auto xml = source.getStateXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (countChildren (*xml, "MACROS"), 1);

    BrennixAudioProcessor target;
    // The XML goes through applyPresetState as a preset file would, and the values are then
    // compared exactly.
    target.applyPresetState (*xml);
    const auto a = snapshot (source);
    const auto b = snapshot (target);
    for (size_t i = 0; i < a.values.size(); ++i)
        EXPECT_EQ (a.values[i], b.values[i]) << source.getSynthParameter ((int) i)->getParameterID();
}

TEST (ProcessorState, StateCallsFromAnotherThreadRunUnderTheMessageLock)
{
    BrennixAudioProcessor first;
    setParameter (first, "filterCutoff", 345.0f);
    first.setPresetInfo ("threaded", "factory:tine_ep.xml");

    // Records whether parameter changes during the load happen while the calling thread
    // holds the message manager, so the tree's own timers cannot run in between.
    struct LockProbe : juce::AudioProcessorValueTreeState::Listener
    {
        // Atomic, as the counts are written from whichever thread makes the change and read
        // afterwards on the test thread.
        std::atomic<int> calls { 0 }, locked { 0 };
        void parameterChanged (const juce::String&, float) override
        {
            ++calls;
            if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
                ++locked;
        }
    } probe;

    BrennixAudioProcessor second;
    second.getParameterTree().addParameterListener ("filterCutoff", &probe);
    std::atomic<bool> done { false };

    // The host thread both saves the first instance and loads into the second.
    std::thread host ([&]
    {
        juce::MemoryBlock chunk;
        first.getStateInformation (chunk);
        second.setStateInformation (chunk.getData(), (int) chunk.getSize());
        done = true;
    });

    // The message thread keeps dispatching, as a host's run loop would.
    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Joined only after done is set; the listener is then removed before the probe goes out of
    // scope.
    host.join();
    second.getParameterTree().removeParameterListener ("filterCutoff", &probe);

    EXPECT_NEAR (getParameter (second, "filterCutoff"), 345.0f, 0.1f);
    EXPECT_EQ (second.getPresetName(), "threaded");
    EXPECT_GE (probe.calls.load(), 1);
    // Every change the probe saw happened while the calling thread held the message manager lock.
    EXPECT_EQ (probe.locked.load(), probe.calls.load());
}
