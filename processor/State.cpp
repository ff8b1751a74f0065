#include "processor/BrennixAudioProcessor.h"
#include "processor/NestingDepth.h"
#include "processor/PresetName.h"

#include <cmath>
#include <vector>

// The processor's state: the parameter tree's "PARAMS" tree with the "MACROS",
// "MIDILEARN" and "UISTATE" children, as a host chunk or a preset file.
namespace
{
const juce::Identifier paramsType ("PARAMS");
const juce::Identifier paramType ("PARAM");
const juce::Identifier macrosType ("MACROS");
const juce::Identifier macroType ("MACRO");
const juce::Identifier learnType ("MIDILEARN");
const juce::Identifier uiStateType ("UISTATE");

// A Linux VST3 host calls state save and restore on its own thread while the framework
// runs its message thread separately; the parameter tree's flush timer and the
// processor's timer would then touch the same tree. Locking the message manager for
// the call makes the operation look as if it ran on the message thread.
class MessageThreadGuard
{
public:
    MessageThreadGuard()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            if (! mm->isThisTheMessageThread() && ! mm->currentThreadHasLockedMessageManager())
                lock = std::make_unique<juce::MessageManagerLock>();
    }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;
};

void removeChildrenOfType (juce::ValueTree& state, const juce::Identifier& type)
{
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (type))
            state.removeChild (i, nullptr);
}

// A loaded state keeps the children it does not read (a later version's parameters,
// anything else) and the program's own children, in their order, while their text stays
// within this; the rest is dropped. Kept, they go into every later save and preset file,
// so a chunk padded with megabytes of them must not make all of those that large.
constexpr size_t keptChildrenTextLimit = 64 * 1024;

// Nothing the program writes has more than four attributes on an element; one with more
// than this counts as too large (the framework reaches an attribute by walking the list).
constexpr int mostAttributesMeasured = 64;

// The text an element's attributes take, about as written; above limit when it has more
// than mostAttributesMeasured of them.
size_t attributesTextSizeOf (const juce::XmlElement& element, size_t limit)
{
    const auto attributes = element.getNumAttributes();
    if (attributes > mostAttributesMeasured)
        return limit + 1;

    size_t size = 0;
    for (int i = 0; i < attributes; ++i)
        size += (size_t) element.getAttributeName (i).length() + element.getAttributeValue (i).getNumBytesAsUTF8() + 4;
    return size;
}

// The text an element and its descendants take, about as written; once that exceeds
// limit, any value above limit: the walk stops there.
size_t textSizeOf (const juce::XmlElement& element, size_t limit)
{
    size_t size = 0;
    std::vector<const juce::XmlElement*> pending { &element };

    while (! pending.empty() && size <= limit)
    {
        const auto* e = pending.back();
        pending.pop_back();

        if (e->isTextElement())
        {
            size += (size_t) e->getText().getNumBytesAsUTF8();
            continue;
        }

        size += 2 * (size_t) e->getTagName().length() + 5 + attributesTextSizeOf (*e, limit);
        for (const auto* child : e->getChildIterator())
            pending.push_back (child);
    }

    return size;
}
} // namespace

BrennixAudioProcessor::LoadedState BrennixAudioProcessor::loadedStateOf (const juce::XmlElement& xml) const
{
    LoadedState loaded { juce::ValueTree (xml.getTagName()) };
    auto room = keptChildrenTextLimit;
    auto full = false; // once one does not fit, later children are dropped unmeasured

    // Takes the room an element's text needs (its attributes alone, or all of it) when
    // there is that much left.
    auto fits = [&room, &full] (const juce::XmlElement& e, bool attributesAlone)
    {
        if (full)
            return false;
        const auto size = attributesAlone ? attributesTextSizeOf (e, room) : textSizeOf (e, room);
        full = size > room;
        if (! full)
            room -= size;
        return ! full;
    };

    if (fits (xml, true))
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            loaded.kept.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

    std::vector<juce::ValueTree> parameterChildren (parameterList.size());

    for (const auto* child : xml.getChildIterator())
    {
        // A value tree holds no text.
        if (child->isTextElement())
            continue;

        // The readers take the first of each, straight from the XML: it is converted
        // below only when it fits, like any other child.
        for (auto [type, first] : { std::pair (&macrosType, &loaded.macros), std::pair (&learnType, &loaded.learn),
                                    std::pair (&uiStateType, &loaded.uiState) })
            if (*first == nullptr && child->hasTagName (type->toString()))
                *first = child;

        if (const auto index = findParameterIndex (child->getStringAttribute ("id")); index >= 0)
        {
            // The parameter tree reads the ID and the value of each, whatever the child's
            // type, and the last child with a parameter's ID wins, as there; the rest of a
            // child has no effect. The value is kept as the number the parameter tree
            // reads from the text (the number at its start, 0 when there is none), so no
            // text it ignores goes into later saves.
            auto& parameter = parameterChildren[(size_t) index];
            if (! parameter.isValid())
            {
                parameter = juce::ValueTree (paramType);
                parameter.setProperty ("id", child->getStringAttribute ("id"), nullptr);
                loaded.kept.appendChild (parameter, nullptr);
            }

            if (child->hasAttribute ("value"))
                parameter.setProperty ("value", child->getStringAttribute ("value").getDoubleValue(), nullptr);
            else
                parameter.removeProperty ("value", nullptr);
            continue;
        }

        if (fits (*child, false))
            loaded.kept.appendChild (juce::ValueTree::fromXml (*child), nullptr);
    }

    return loaded;
}

//==============================================================================
void BrennixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const MessageThreadGuard guard;

    // During a trial the sound to report is the kept one; MIDI learn and the view are
    // not part of a sound and stay live.
    juce::ValueTree state;
    juce::String name, source;
    bool dirty = false;
    {
        const juce::ScopedLock sl (keptSoundLock);
        if (keptSound != nullptr)
        {
            state = keptSound->state.createCopy();
            name = keptSound->name;
            source = keptSound->source;
            dirty = keptSound->dirty;
        }
    }

    if (! state.isValid())
    {
        state = parameters.copyState();
        writeMacros (state);
        {
            const juce::ScopedLock sl (presetLock);
            name = presetName;
            source = presetSource;
        }
        dirty = presetDirty.load();
    }

    removeChildrenOfType (state, learnType);
    removeChildrenOfType (state, uiStateType);
    writeMidiLearnState (state);

    juce::ValueTree ui (uiStateType);
    if (name.isNotEmpty())
        ui.setProperty ("presetName", name, nullptr);
    if (source.isNotEmpty())
        ui.setProperty ("presetSource", source, nullptr);
    ui.setProperty ("presetDirty", dirty, nullptr);
    ui.setProperty ("activeView", activeView, nullptr);
    state.appendChild (ui, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrennixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A chunk of any other type would replace every parameter by its default: a damaged,
    // foreign or too deeply nested chunk must leave the instance as it was.
    auto xml = brennix::parseOutsideXml (brennix::xmlTextOfBinaryChunk (data, sizeInBytes));
    if (xml == nullptr || ! xml->hasTagName (paramsType.toString()))
        return;

    const MessageThreadGuard guard;

    auto loaded = loadedStateOf (*xml);
    migrateLegacyState (loaded.kept);
    replaceParameterState (loaded.kept);
    undoManager.clearUndoHistory();

    readMidiLearnOf (loaded.learn);

    // Read as the value tree reads an attribute's text; a missing one reads as empty.
    const auto* ui = loaded.uiState;
    const auto uiText = [ui] (const char* name) { return ui != nullptr ? ui->getStringAttribute (name) : juce::String(); };
    {
        auto name = brennix::presets::boundedPresetName (uiText ("presetName"));
        auto source = brennix::presets::boundedPresetSource (uiText ("presetSource"));
        const juce::ScopedLock sl (presetLock);
        presetName = std::move (name);
        presetSource = std::move (source);
    }
    presetDirty = (bool) juce::var (uiText ("presetDirty"));
    activeView = (int) juce::var (uiText ("activeView"));

    readMacrosOf (loaded.macros);
    resetPending.store (true);

    // The host's sound replaces the one a trial would go back to.
    endTrialWithCurrentSound();
}

std::unique_ptr<juce::XmlElement> BrennixAudioProcessor::getStateXml()
{
    const MessageThreadGuard guard;

    auto state = parameters.copyState();
    writeMacros (state);
    return state.createXml();
}

bool BrennixAudioProcessor::applyPresetState (const juce::XmlElement& xml)
{
    // Only a parameter tree is a preset; anything else would reset every parameter.
    if (! xml.hasTagName (paramsType.toString()))
        return false;

    const MessageThreadGuard guard;

    auto loaded = loadedStateOf (xml);
    migrateLegacyState (loaded.kept);
    replaceParameterState (loaded.kept);
    presetDirty = false;
    undoManager.clearUndoHistory();
    readMacrosOf (loaded.macros);
    return true;
}

void BrennixAudioProcessor::replaceParameterState (const juce::ValueTree& tree)
{
    // Also reached from the constructor, which a host may run on its own thread.
    const MessageThreadGuard guard;

    suppressDirty = true;
    parameters.replaceState (tree);

    // The tree adapter gives every PARAM child that lacks a value one on its next timer
    // tick, and it does so through the undo manager: a load would leave undo steps
    // behind once that tick came. Write them now, outside the undo history, with the
    // adapter's own value so that its flush finds nothing to change.
    for (auto child : parameters.state)
    {
        const auto index = findParameterIndex (child.getProperty ("id").toString());
        if (index >= 0 && rawValueList[(size_t) index] != nullptr && ! child.hasProperty ("value"))
            child.setProperty ("value", rawValueList[(size_t) index]->load(), nullptr);
    }

    suppressDirty = false;

    // A whole state arrived: what glides by design starts at the loaded values.
    engine.snapToParametersAtNextBlock();
    effects.snapToParametersAtNextBlock();
}

//==============================================================================
std::array<BrennixAudioProcessor::Macro, 4> BrennixAudioProcessor::defaultMacros()
{
    return { Macro { "GROW", "drive", 0.5f },
             Macro { "MOTION", "lfo1Depth", 1.0f },
             Macro { "WEIGHT", "subLevel", 0.5f },
             Macro { "AIR", "noiseLevel", 0.5f } };
}

void BrennixAudioProcessor::readMacros (const juce::ValueTree& state)
{
    const auto node = state.getChildWithName (macrosType);
    const auto xml = node.isValid() ? node.createXml() : nullptr;
    readMacrosOf (xml.get());
}

void BrennixAudioProcessor::readMacrosOf (const juce::XmlElement* node)
{
    auto result = defaultMacros();

    // Every MACRO is read in turn, so a later copy of an index changes what it gives.
    const auto tag = macroType.toString();
    for (auto* child = node != nullptr ? node->getChildByName (tag) : nullptr; child != nullptr;
         child = child->getNextElementWithTagName (tag))
    {
        const auto index = child->hasAttribute ("index") ? child->getIntAttribute ("index") : -1;
        if (! juce::isPositiveAndBelow (index, (int) result.size()))
            continue;

        auto& macro = result[(size_t) index];
        // A name is kept like a preset name; a destination that names no parameter counts
        // as missing. Either would otherwise go into every later save as it came.
        if (child->hasAttribute ("name"))
            macro.name = brennix::presets::boundedPresetName (child->getStringAttribute ("name"));
        if (const auto& dest = child->getStringAttribute ("dest"); findParameterIndex (dest) >= 0)
            macro.destination = dest;

        if (child->hasAttribute ("depth"))
        {
            const auto depth = (float) child->getDoubleAttribute ("depth");
            // A depth that is not a number keeps the one it would replace.
            if (std::isfinite (depth))
                macro.depth = juce::jlimit (-1.0f, 1.0f, depth);
        }
    }

    const juce::ScopedLock sl (macroLock);
    macros = result;
}

void BrennixAudioProcessor::writeMacros (juce::ValueTree& state) const
{
    removeChildrenOfType (state, macrosType);

    juce::ValueTree node (macrosType);
    const juce::ScopedLock sl (macroLock);

    for (int i = 0; i < (int) macros.size(); ++i)
    {
        const auto& macro = macros[(size_t) i];
        juce::ValueTree child (macroType);
        child.setProperty ("index", i, nullptr);
        child.setProperty ("name", macro.name, nullptr);
        child.setProperty ("dest", macro.destination, nullptr);
        child.setProperty ("depth", macro.depth, nullptr);
        node.appendChild (child, nullptr);
    }

    state.appendChild (node, nullptr);
}

BrennixAudioProcessor::Macro BrennixAudioProcessor::getMacro (int index) const
{
    const juce::ScopedLock sl (macroLock);
    return juce::isPositiveAndBelow (index, (int) macros.size()) ? macros[(size_t) index] : Macro {};
}

//==============================================================================
juce::ValueTree BrennixAudioProcessor::findParamChildById (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasProperty ("id") && child.getProperty ("id").toString() == id)
            return child;

    return {};
}

void BrennixAudioProcessor::migrateLegacyState (juce::ValueTree& state) const
{
    // Before the width knob there was a wide/mono switch.
    if (! findParamChildById (state, "stereoWidth").isValid())
    {
        const auto mode = findParamChildById (state, "stereoMode");
        if (mode.isValid())
        {
            const auto wide = (float) mode.getProperty ("value") < 0.5f;
            juce::ValueTree width (paramType);
            width.setProperty ("id", "stereoWidth", nullptr);
            width.setProperty ("value", wide ? 1.0 : 0.0, nullptr);
            state.appendChild (width, nullptr);
        }
    }

    // Before the drive mix there was an on/off switch.
    if (! findParamChildById (state, "driveMix").isValid())
    {
        const auto enabled = findParamChildById (state, "driveEnabled");
        if (enabled.isValid())
        {
            const auto on = (float) enabled.getProperty ("value") >= 0.5f;
            juce::ValueTree mix (paramType);
            mix.setProperty ("id", "driveMix", nullptr);
            mix.setProperty ("value", on ? 1.0 : 0.0, nullptr);
            state.appendChild (mix, nullptr);
        }
    }

    for (auto child : state)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;

        if (std::isfinite ((float) child.getProperty ("value")))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
        {
            const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
            child.setProperty ("value", parameter->convertFrom0to1 (normalised), nullptr);
        }
    }
}
