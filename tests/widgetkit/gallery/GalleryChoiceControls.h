#pragma once

#include "gallery/Gallery.h"

// Gallery makers for the choice controls, frames, containers, value chip and bipolar
// bar; the controls that need a parameter tree come with one of their own.
namespace kitgallery
{
std::unique_ptr<juce::Component> makeSegmentedControl();
std::unique_ptr<juce::Component> makeSegmentField();
std::unique_ptr<juce::Component> makeChoiceDropdown();
std::unique_ptr<juce::Component> makeHeaderChoice();
std::unique_ptr<juce::Component> makeSectionFrame();
std::unique_ptr<juce::Component> makeBypassablePanel();
std::unique_ptr<juce::Component> makeSectionHeader();
std::unique_ptr<juce::Component> makeSectionTitle();
std::unique_ptr<juce::Component> makeFieldBox();
std::unique_ptr<juce::Component> makeKnobRow();
std::unique_ptr<juce::Component> makeTab();
std::unique_ptr<juce::Component> makeValueChip();
std::unique_ptr<juce::Component> makeBipolarBar();

std::vector<State> segmentedControlStates();
std::vector<State> bypassablePanelStates();
std::vector<State> sectionHeaderStates();
std::vector<State> tabStates();
std::vector<State> valueChipStates();
std::vector<State> bipolarBarStates();
} // namespace kitgallery
