/*
 * Declares a two-state switch that drives a float parameter through a plain segmented control and
 * its own posted listener, and the strip that owns every part of the SUB and NOISE cards. The
 * strip's public sync and dimming methods are the ones its listener and dropdown callback call.
 * Its getters expose each part. Parts built only when their parameter exists come back as
 * pointers, which may be null.
 */
#pragma once

#include "uicore/PostedParameterListener.h"
#include "widgetkit/ChoiceDropdown.h"
#include "widgetkit/FieldBox.h"
#include "widgetkit/Knob.h"
#include "widgetkit/SectionFrame.h"
#include "widgetkit/SectionTitle.h"
#include "widgetkit/SegmentField.h"
#include "widgetkit/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BrennixAudioProcessor;

namespace brennix::ui::widgets
{
// A float parameter shown as a two-segment switch: segment 1 lit from 0.5 up, segment 0
// below; a click writes exactly 0.0 or 1.0 as one gesture. Built on the kit's
// parameter-free segmented control, so no stand-in parameter is needed.
class FloatEndpointSegmentedControl : public juce::Component
{
public:
    // Reads the parameter at once and resyncs on each posted change. The two tooltips go on the
    // first two cells when there are at least two.
    FloatEndpointSegmentedControl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                   const juce::StringArray& labels, const juce::String& tooltip0,
                                   const juce::String& tooltip1);
    ~FloatEndpointSegmentedControl() override;

    // A missing parameter leaves the selection unchanged.
    void syncFromParameter();
    // Writes 0.0 for index 0 and 1.0 otherwise, then resyncs, so a refused write shows the
    // parameter's value.
    void onSegmentChosen (int index);

    lustav::widgets::SegmentedControl& getSegments() noexcept { return *segments; }

    void resized() override;

private:
    // Referenced, not owned, so the tree must outlive the control.
    juce::AudioProcessorValueTreeState& state;
    juce::String parameterId;
    std::unique_ptr<lustav::widgets::SegmentedControl> segments;
    // Reset in the destructor before the other members go.
    std::unique_ptr<PostedParameterListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatEndpointSegmentedControl)
};

// The voice's two small sources side by side: SUB (wave, route, level, drive send) and
// NOISE (colour, route, level). Each group dims while its level sits at the bottom of
// its range. The sub wave dropdown combines "subMode" (sine or PD) and "subWave".
class SourceUtilityStrip : public juce::Component
{
public:
    explicit SourceUtilityStrip (BrennixAudioProcessor& processor);
    ~SourceUtilityStrip() override;

    // "−∞ dB" at -120 and below, else "−6.0 dB".
    static juce::String formatSubLevel (double v);
    // Alpha given to a dimmed group's parts; undimmed parts get 1.0.
    static constexpr float dimmedAlpha = 0.42f;

    // Called by the listener on subMode or subWave changes and after each pick.
    void syncSubWaveDropdown();
    // Both dim only on a change of state, judged on the parameter's real value: the sub's floor is
    // -120 and the noise's is -90.
    void updateSubDimming();
    void updateNoiseDimming();
    // Called from the combo box's onChange; ignored while syncing or when no item is selected.
    void onSubWaveChosen();

    lustav::widgets::ChoiceDropdown& getSubWaveDropdown() noexcept { return *subWaveDropdown; }
    // Null when its parameter is missing or not a choice.
    lustav::widgets::SegmentedControl* getSubRouteSwitch() noexcept { return subRouteSwitch.get(); }
    lustav::widgets::SegmentedControl* getNoiseColourSwitch() noexcept { return noiseColourSwitch.get(); }
    FloatEndpointSegmentedControl* getNoiseRouteSwitch() noexcept { return noiseRouteSwitch.get(); }
    lustav::widgets::Knob& getSubLevelKnob() noexcept { return *subLevelKnob; }
    lustav::widgets::Knob& getSubDirtKnob() noexcept { return *subDirtKnob; }
    lustav::widgets::Knob& getNoiseLevelKnob() noexcept { return *noiseLevelKnob; }
    lustav::widgets::SectionFrame& getSubFrame() noexcept { return *subFrame; }
    lustav::widgets::SectionFrame& getNoiseFrame() noexcept { return *noiseFrame; }
    lustav::widgets::SectionTitle& getSubTitle() noexcept { return *subTitle; }
    lustav::widgets::SectionTitle& getNoiseTitle() noexcept { return *noiseTitle; }
    lustav::widgets::FieldBox& getSubWaveField() noexcept { return *subWaveField; }
    lustav::widgets::FieldBox& getSubLevelField() noexcept { return *subLevelField; }
    lustav::widgets::FieldBox& getSubDirtField() noexcept { return *subDirtField; }
    lustav::widgets::FieldBox& getNoiseLevelField() noexcept { return *noiseLevelField; }
    // These three are null when their switches could not be built.
    lustav::widgets::FieldBox* getSubRouteField() noexcept { return subRouteField.get(); }
    lustav::widgets::FieldBox* getNoiseColourField() noexcept { return noiseColourField.get(); }
    lustav::widgets::FieldBox* getNoiseRouteField() noexcept { return noiseRouteField.get(); }
    bool isSubDimmed() const noexcept { return subDimmed; }
    bool isNoiseDimmed() const noexcept { return noiseDimmed; }

    void resized() override;

private:
    // Skips null parts, so optional fields need no check by callers.
    void setGroupDimming (std::initializer_list<juce::Component*> parts, float alpha);
    float realValue (const juce::String& id) const;

    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<lustav::widgets::SectionFrame> subFrame, noiseFrame;
    std::unique_ptr<lustav::widgets::SectionTitle> subTitle, noiseTitle;
    std::unique_ptr<lustav::widgets::ChoiceDropdown> subWaveDropdown;
    std::unique_ptr<lustav::widgets::FieldBox> subWaveField;
    std::unique_ptr<lustav::widgets::SegmentedControl> subRouteSwitch;
    std::unique_ptr<lustav::widgets::SegmentField> subRouteField;
    std::unique_ptr<lustav::widgets::SegmentedControl> noiseColourSwitch;
    std::unique_ptr<lustav::widgets::SegmentField> noiseColourField;
    std::unique_ptr<FloatEndpointSegmentedControl> noiseRouteSwitch;
    std::unique_ptr<lustav::widgets::FieldBox> noiseRouteField;
    std::unique_ptr<lustav::widgets::FieldBox> subLevelField, subDirtField, noiseLevelField;
    std::unique_ptr<lustav::widgets::Knob> subLevelKnob, subDirtKnob, noiseLevelKnob;
    std::unique_ptr<PostedParameterListener> listener;
    // True only inside syncSubWaveDropdown, so its own selection does not write the parameters
    // back.
    bool syncing = false;
    // Last applied dimming per group; both groups start lit.
    bool subDimmed = false;
    bool noiseDimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUtilityStrip)
};
} // namespace brennix::ui::widgets
