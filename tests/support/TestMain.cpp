#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XErrors.h"

// Every test program runs with the framework initialised (message manager, fonts,
// timers) so that processors, parameter trees and components behave as in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    brennix::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
    return result;
}
