#include "processor/BrennixAudioProcessor.h"
#include "processor/NestingDepth.h"
#include "processor/PresetName.h"

#include <cmath>

// The processor's state: the parameter tree's "PARAMS" tree with the "MACROS",
// "MIDILEARN" and "UISTATE" children, as a host chunk or a preset file.
namespace
{
const juce::Identifier paramsType ("PARAMS");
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
} // namespace

//==============================================================================
void BrennixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const MessageThreadGuard guard;

    auto state = parameters.copyState();
    writeMacros (state);
    removeChildrenOfType (state, learnType);
    removeChildrenOfType (state, uiStateType);
    writeMidiLearnState (state);

    juce::ValueTree ui (uiStateType);
    {
        const juce::ScopedLock sl (presetLock);
        if (presetName.isNotEmpty())
            ui.setProperty ("presetName", presetName, nullptr);
        if (presetSource.isNotEmpty())
            ui.setProperty ("presetSource", presetSource, nullptr);
    }
    ui.setProperty ("presetDirty", presetDirty.load(), nullptr);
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

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    const MessageThreadGuard guard;

    migrateLegacyState (tree);
    replaceParameterState (tree);
    undoManager.clearUndoHistory();

    readMidiLearnState (tree);

    const auto ui = tree.getChildWithName (uiStateType);
    {
        const juce::ScopedLock sl (presetLock);
        presetName = brennix::presets::boundedPresetName (ui.getProperty ("presetName").toString());
        presetSource = ui.getProperty ("presetSource").toString();
    }
    presetDirty = (bool) ui.getProperty ("presetDirty", false);
    activeView = (int) ui.getProperty ("activeView", 0);

    readMacros (tree);
    resetPending.store (true);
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

    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;

    const MessageThreadGuard guard;

    migrateLegacyState (tree);
    replaceParameterState (tree);
    presetDirty = false;
    undoManager.clearUndoHistory();
    readMacros (tree);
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
    for (auto* parameter : parameterList)
    {
        if (parameter == nullptr)
            continue;

        const auto& id = parameter->getParameterID();
        auto child = parameters.state.getChildWithProperty ("id", id);
        if (child.isValid() && ! child.hasProperty ("value"))
            if (auto* raw = parameters.getRawParameterValue (id))
                child.setProperty ("value", raw->load(), nullptr);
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
    auto result = defaultMacros();

    for (const auto& child : state.getChildWithName (macrosType))
    {
        if (! child.hasType (macroType))
            continue;

        const int index = child.hasProperty ("index") ? (int) child.getProperty ("index") : -1;
        if (! juce::isPositiveAndBelow (index, (int) result.size()))
            continue;

        auto& macro = result[(size_t) index];
        macro.name = child.getProperty ("name", macro.name).toString();
        macro.destination = child.getProperty ("dest", macro.destination).toString();

        if (child.hasProperty ("depth"))
        {
            const auto depth = (float) child.getProperty ("depth");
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
    const juce::Identifier paramType ("PARAM");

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
