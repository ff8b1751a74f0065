/*
 * Registers four gallery exhibits of the preset browser through paintPage. paintPage makes a fresh
 * processor and BrowseView at 1284 by 842, lets a lambda put it into a state, and renders it at
 * the requested scale. States come from key presses, synthetic mouse events or search text. The
 * signature exhibit instead builds a catalogue from an inline manifest, a temporary preview folder
 * and a lookup that serves one embedded preset for both growl entries. Everything an exhibit
 * creates lives only for that call, and the preview folder is deleted after painting.
 */
#include "editor/gallery/EditorGallery.h"

#include "editor/BrowseView.h"
#include "processor/BrennixAudioProcessor.h"
#include "processor/PresetCatalogue.h"

#include <memory>

// The preset browser as the editor shows it: on the shipped catalogue as it opens and
// scrolled with an auditioned row, and on a small catalogue whose entries carry signature
// values and a preview picture, which the shipped one does not, and whose flagship's name
// is too long for one line of the detail title.
namespace
{
using brennix::presets::Catalogue;
using brennix::ui::views::BrowseView;

// The processor and view are locals, so the image is rendered before they go out of scope. The
// services are moved into the view.
juce::Image paintPage (float scale, const std::function<void (BrowseView&)>& prepare,
                       const Catalogue& catalogue, BrowseView::Services services = {})
{
    BrennixAudioProcessor processor;
    BrowseView view (processor, catalogue, std::move (services));
    view.setSize (1284, 842);
    prepare (view);
    return editorgallery::renderComponent (view, scale);
}

void pressKey (BrowseView& view, int keyCode, int times)
{
    for (int i = 0; i < times; ++i)
        view.keyPressed (juce::KeyPress (keyCode));
}

// Builds a left-button event at p, with the component as both event and originator component, a
// click count of 1 and the current time for both the event and the mouse-down.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p,
                             now, 1, false);
}

// A picture standing in for a rendered waveform, in a folder the browser searches.
juce::File writePreviewPicture()
{
    // The picture is written under presets/previews beneath this root, and the root itself, not
    // the picture's folder, is returned for use as a preview root.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brennix-gallery-previews");
    const auto file = root.getChildFile ("presets/previews/growl.png");
    file.getParentDirectory().createDirectory();

    juce::Image image (juce::Image::ARGB, 480, 120, true);
    juce::Graphics g (image);
    juce::Path wave;
    for (int x = 0; x < 480; ++x)
    {
        // A sine with a period of about 126 px, decaying over 300 px and centred on y = 60 with a
        // starting amplitude of 48, so it stays inside the 120-px height.
        const auto y = 60.0f - 48.0f * std::sin ((float) x * 0.05f) * std::exp (-(float) x / 300.0f);
        // The first point opens the sub-path and every later point extends it.
        x == 0 ? wave.startNewSubPath (0.0f, y) : wave.lineTo ((float) x, y);
    }
    g.setColour (juce::Colour (0xffc7f500));
    g.strokePath (wave, juce::PathStrokeType (2.0f));
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return root;
}

// The flagship carries signature pairs, a preview and a title too long for one line. The entry
// under OTHER names a file that growlFiles does not serve.
const char* signatureManifest = R"(<presetManifest>
  <category id="reese-jungle-dnb" name="REESE · JUNGLE">
    <preset xml="growl.xml" displayName="growl engine 2 with the long dotted tail" flagship="true">
      <description>dark moving reese · two detuned saws through a diode drive, slow lfo on the cutoff and a sub underneath for weight</description>
      <signature>
        <pair label="osc" value="saw + saw"/><pair label="detune" value="14 ct"/>
        <pair label="filter" value="diode 24"/><pair label="drive" value="38 %"/>
        <pair label="lfo" value="1/4 dotted"/><pair label="sub" value="-12 dB"/>
      </signature>
      <preview src="growl.png"/>
    </preset>
    <preset xml="growl_10.xml" displayName="growl engine 10"><description>the same, brighter</description></preset>
  </category>
  <category id="other" name="OTHER">
    <preset xml="missing.xml" displayName="never shipped"><description>listed, not in the build</description></preset>
  </category>
</presetManifest>)";

EDITOR_GALLERY_EXHIBIT ("browser-open", [] (float scale) {
    const Catalogue catalogue;
    return paintPage (scale, [] (BrowseView&) {}, catalogue);
});

EDITOR_GALLERY_EXHIBIT ("browser-scrolled-audition", [] (float scale) {
    const Catalogue catalogue;
    return paintPage (scale, [] (BrowseView& view) {
        pressKey (view, juce::KeyPress::downKey, 9);
        auto& list = *view.findChildWithID ("body")->findChildWithID ("list");
        // With rows starting 84 px down and 96 px tall, row 8's top is 852 minus the scroll offset
        // left by the nine Down presses. Points 48 px below and above that top fall on rows 8 and
        // 7.
        const auto top = 84.0f + 96.0f * 8.0f - (float) view.getScrollOffset();
        list.mouseDown (mouseAt (list, { 530.0f, top + 48.0f }));        // audition row 8
        list.mouseMove (mouseAt (list, { 200.0f, top - 48.0f }));        // hover row 7
    }, catalogue);
});

// Serves only the two growl names, both from one embedded preset, with the size returned through
// the reference. Any other name gets null and a size of 0.
const char* growlFiles (const char* name, int& size)
{
    size = 0;
    const juce::String n (name);
    if (n == "growl_xml" || n == "growl_10_xml")
        return brennix::presets::findEmbeddedResource ("reese_classic_xml", size);
    return nullptr;
}

juce::Image paintSignatureDetail (float scale)
{
    const auto previews = writePreviewPicture();
    const Catalogue catalogue (juce::String::fromUTF8 (signatureManifest), growlFiles);
    BrowseView::Services services;
    // The second root is a default File, so the only real folder the browser gets is the temporary
    // one.
    services.previewRoots = { previews, {} };
    services.presetFiles = growlFiles;
    auto image = paintPage (scale, [] (BrowseView&) {}, catalogue, services);
    // Deleting only after painting: paintPage has returned by then, so the view no longer needs
    // the picture.
    previews.deleteRecursively();
    return image;
}

EDITOR_GALLERY_EXHIBIT ("browser-detail-signature", paintSignatureDetail);

EDITOR_GALLERY_EXHIBIT ("browser-empty-search", [] (float scale) {
    const Catalogue catalogue;
    return paintPage (scale, [] (BrowseView& view) {
        auto& search = dynamic_cast<juce::TextEditor&> (*view.findChildWithID ("body")->findChildWithID ("list")
                                                             ->findChildWithID ("search"));
        search.setText ("no such sound", true);
        // Runs the message loop for 30 ms so updates posted by setText reach the list before it is
        // painted.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }, catalogue);
});
} // namespace
