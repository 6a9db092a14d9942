/*
 * Drives a PresetBrowserView built over a real QuorvaneProcessor, whose presets folder comes from
 * a ScopedConfigFolder, and checks what the list shows, what a row click loads or stars, and what
 * gets painted. The fixture writes presets either through the preset manager or as raw files. The
 * list changes only at a refresh, which each filter control's notification also triggers, so tests
 * set the filters first and then refresh. Rows are clicked by handing a synthesised press and
 * release straight to the component under the row. FolderReadCounter watches the presets folder
 * through inotify, so tests can prove that following the loaded preset, and painting, open no file
 * there.
 */
#include "EditorTestSupport.h"
#include "PresetBrowserViewTestAccess.h"
#include "MessageLoop.h"
#include "ScopedConfigFolder.h"
#include "state/GlobalParameters.h"
#include "state/StateProperties.h"

#include "state/PresetManager.h"
#include "QuorvaneProcessor.h"
#include "look/Alt3dLookAndFeel.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <map>

using namespace editor_testing;
using Access = PresetBrowserViewTestAccess;

namespace
{
    /** Counts, through the kernel, the files and folders opened inside one folder while it
        lives: whatever reads a preset file, the favourites or the folder listing shows here. */
    class FolderReadCounter
    {
    public:
        explicit FolderReadCounter (const juce::File& folder)
        {
            // Non-blocking, so read returns -1 once no event is queued, which is what ends the
            // loop in take.
            fd = inotify_init1 (IN_NONBLOCK);
            EXPECT_GE (fd, 0);
            // Both opening and reading a file or the folder itself count; the watch does not
            // descend into subfolders.
            EXPECT_GE (inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS), 0);
        }

        ~FolderReadCounter() { close (fd); }

        /** The opens and reads since the last call, keyed by file name (empty: the folder itself). */
        std::map<juce::String, int> take()
        {
            std::map<juce::String, int> events;
            // 64 KiB aligned like inotify_event, so each record can be read in place through a
            // cast.
            alignas (inotify_event) char buffer[1 << 16];

            for (;;)
            {
                // Reads until the queue is empty, because one read may not drain every event.
                const auto length = read (fd, buffer, sizeof (buffer));
                if (length <= 0)
                    return events;

                for (ssize_t offset = 0; offset < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                    // len is 0 for an event on the watched folder itself, which is counted under
                    // the empty key.
                    ++events[event->len > 0 ? juce::String (juce::CharPointer_UTF8 (event->name)) : juce::String()];
                    // Each record is the fixed header followed by len bytes of name, padding
                    // included, so this steps to the next record.
                    offset += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
                }
            }
        }

        // The sum over every key of take(), which also empties the queue.
        int takeCount()
        {
            auto total = 0;
            for (const auto& [name, count] : take())
                total += count;
            return total;
        }

    private:
        // -1 until the constructor sets it.
        int fd = -1;
    };

    struct PresetBrowser : public ::testing::Test
    {
        PresetBrowser()
        {
            // Layout expectations in the last test are derived from this 1056 by 576 size.
            browser.setBounds (0, 0, 1056, 576);
            // Raw preset files and the read counter both need the folder to exist before any save.
            folder().createDirectory();
        }

        juce::File folder() const { return config.presetsFolder(); }

        /** Saves the current state as a user preset with the dry/wet mix at the given value. */
        void saveUserPreset (const juce::String& name, const juce::String& category, float dryWet = 50.0f)
        {
            setDryWet (dryWet);
            // savePreset reports failure through its bool, which would otherwise go unnoticed and
            // leave the preset missing.
            ASSERT_TRUE (processor.presetManager.savePreset (name, category));
        }

        /** A user preset file without a "presetCategory" attribute. */
        void saveUncategorisedPreset (const juce::String& name)
        {
            // The processor's current state written as XML with no category added, so the browser
            // sees a preset without one.
            auto tree = processor.apvts.copyState();
            ASSERT_TRUE (folder().getChildFile (name + ".brevatone").replaceWithText (tree.toXmlString()));
        }

        void setDryWet (float value)
        {
            auto* parameter = processor.apvts.getParameter (global_parameters::dryWet);
            // setValueNotifyingHost takes a normalised value, so the value in the parameter's own
            // units is converted to 0..1 first.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float dryWet() { return processor.apvts.getRawParameterValue (global_parameters::dryWet)->load(); }

        juce::StringArray shown() { return Access::shownNames (browser); }

        int rowOf (const juce::String& name) { return shown().indexOf (name); }

        /** A press and release of the left button at x in the middle of the row, delivered to
            the component the list has under that point, as the mouse would. */
        void clickRow (int row, int x)
        {
            auto& list = Access::presetList (browser);
            ASSERT_GE (row, 0);
            // Scrolling first makes sure the row has a component at its position to hit.
            list.scrollToEnsureRowIsOnscreen (row);
            const auto rowArea = list.getRowPosition (row, true);
            const juce::Point<int> inList (rowArea.getX() + x, rowArea.getCentreY());
            auto* target = list.getComponentAt (inList);
            ASSERT_NE (target, nullptr);
            // A hit on the list itself would mean no row component lies under the point.
            ASSERT_NE (target, &list);

            const auto position = target->getLocalPoint (&list, inList).toFloat();
            // The row component must start at the list's row origin, so x is the column the
            // browser sees; x below starColumnWidth lands in the star column.
            ASSERT_EQ ((int) position.x, x);
            ASSERT_EQ (list.getRowNumberOfComponent (target), row);
            const auto now = juce::Time::getCurrentTime();
            // A left-button event with a click count of 1, whose event and originator components
            // are both the target.
            const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), position,
                                          juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, target,
                                          target, now, position, now, 1, false);
            // Calling mouseDown and mouseUp directly skips the desktop's event dispatch, so the
            // click takes effect at once without pumping messages.
            target->mouseDown (press);
            target->mouseUp (press);
        }

        juce::StringArray favouriteLines()
        {
            return juce::StringArray::fromLines (folder().getChildFile ("favorites.txt").loadFileAsString());
        }

        // Members are built in declaration order, so the config folder exists before the processor
        // and the browser, and is destroyed after them.
        testing_support::ScopedConfigFolder config;
        QuorvaneProcessor processor;
        PresetBrowserView browser { processor };
    };
}

//==============================================================================
TEST_F (PresetBrowser, ListStaysEmptyUntilTheFirstRefreshThenShowsTheStoreListInItsOrder)
{
    saveUserPreset ("Bass Drop", "Ambient");

    // The preset was saved before any refresh, and the browser reads nothing until one.
    EXPECT_EQ (browser.getNumRows(), 0);

    browser.refresh();
    EXPECT_EQ (shown(), processor.presetManager.getPresetNames());
    // The manager's own list, 28 names with the one user preset, shown in the same order.
    EXPECT_EQ (browser.getNumRows(), 28);
    EXPECT_EQ (shown()[0], "Maelric Vostrel");
}

TEST_F (PresetBrowser, FiltersBySearchTextCategoryAndFavourites)
{
    saveUserPreset ("Bass Drop", "Ambient");
    saveUserPreset ("Ambient Wash", "Drum Fills");  // the search looks at names, never categories
    saveUserPreset ("Chaos Engine", "Destruction"); // a user file hides the factory preset's empty category
    // Having no category, it can only appear under category id 1, where everything is shown.
    saveUncategorisedPreset ("Loose Ends");
    processor.presetManager.setFavorite ("Freefall", true);
    processor.presetManager.setFavorite ("Bass Drop", true);

    struct Case
    {
        const char* search;
        int categoryId;
        bool favouritesOnly;
        // "-" as the first entry stands for an empty list, told apart from the empty vector that
        // means every preset.
        std::vector<juce::String> expected; // empty: every preset
    };

    const Case cases[] = {
        { "", 1, false, {} },
        { "   ", 1, false, {} },
        { "ambient", 1, false, { "Ambient Wash" } },
        { "  bASS ", 1, false, { "Bass Drop" } },
        { "no such preset", 1, false, { "-" } },
        { "", 2, false, { "Gentle Motion", "Slow Bloom", "Velvet Chop" } },
        { "", 3, false, { "Ambient Wash", "Fill Factory", "Micro Cuts", "Snare Roll" } },
        { "", 4, false, { "Formant Twist", "Static Bloom" } },
        { "", 5, false, { "Ping Pong Alley", "Reverse Tide" } },
        { "", 6, false, { "Detune Drop", "Quantum Divide", "Riser Console" } },
        { "", 7, false, { "Freefall", "Tape Sick" } },
        { "", 8, false, { "Bass Drop", "Half Light", "Wide Flange" } },
        { "", 9, false, { "Chaos Engine", "Gravel Pit" } },
        { "", 10, false, { "First Pulse", "Maelricpreset1", "Night Console", "Stage Ready" } },
        { "", 1, true, { "Bass Drop", "Freefall" } },
        { "e", 7, true, { "Freefall" } },
        { "drop", 8, true, { "Bass Drop" } },
        { "drop", 6, true, { "-" } },
    };

    const auto everything = processor.presetManager.getPresetNames();
    // 30 names: the factory presets plus the user presets that do not replace one.
    ASSERT_EQ (everything.size(), 30);
    ASSERT_TRUE (everything.contains ("Loose Ends"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("search \"") + c.search + "\", category id " + juce::String (c.categoryId)
                      + (c.favouritesOnly ? ", favourites only" : ""));

        // Set without notification, so only the refresh below applies the three filters, once.
        Access::favouritesToggle (browser).setToggleState (c.favouritesOnly, juce::dontSendNotification);
        Access::categoryBox (browser).setSelectedId (c.categoryId, juce::dontSendNotification);
        Access::searchBox (browser).setText (c.search, false);
        browser.refresh();

        juce::StringArray expected;
        if (c.expected.empty())
            expected = everything;
        else if (c.expected.front() != "-")
            for (const auto& name : c.expected)
                expected.add (name);

        EXPECT_EQ (shown(), expected);
        EXPECT_EQ (browser.getNumRows(), expected.size());
    }
}

TEST_F (PresetBrowser, EachFilterControlRefreshesTheList)
{
    browser.refresh();

    // A synchronous notification refreshes before setSelectedId returns, so no pumping is needed.
    Access::categoryBox (browser).setSelectedId (7, juce::sendNotificationSync); // "Breakdowns"
    EXPECT_EQ (shown(), juce::StringArray ("Freefall", "Tape Sick"));

    processor.presetManager.setFavorite ("Tape Sick", true);
    Access::favouritesToggle (browser).setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (shown(), juce::StringArray ("Tape Sick"));

    // The search box tells of its change asynchronously.
    Access::favouritesToggle (browser).setToggleState (false, juce::dontSendNotification);
    Access::searchBox (browser).setText ("free", true);
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return shown() == juce::StringArray ("Freefall"); }));
}

TEST_F (PresetBrowser, RefreshSeesPresetsAndFavouritesChangedOnDisk)
{
    saveUserPreset ("Bass Drop", "Ambient");
    Access::categoryBox (browser).setSelectedId (8, juce::sendNotificationSync); // "Ambient"
    ASSERT_TRUE (shown().contains ("Bass Drop"));

    // Saved again in another category, and a new preset, both after the list was read.
    saveUserPreset ("Bass Drop", "Breakdowns");
    saveUserPreset ("Cold Room", "Ambient");
    browser.refresh();
    // Now saved as "Breakdowns", so the "Ambient" filter no longer shows it.
    EXPECT_FALSE (shown().contains ("Bass Drop"));
    EXPECT_TRUE (shown().contains ("Cold Room"));

    // Deleted: the factory preset no longer hidden by it comes back with its own category.
    saveUserPreset ("Half Light", "Destruction");
    browser.refresh();
    EXPECT_FALSE (shown().contains ("Half Light"));
    ASSERT_TRUE (folder().getChildFile ("Half Light.brevatone").deleteFile());
    browser.refresh();
    EXPECT_TRUE (shown().contains ("Half Light"));

    // A favourite set elsewhere (the editor's star) shows at the next refresh.
    Access::categoryBox (browser).setSelectedId (1, juce::sendNotificationSync);
    Access::favouritesToggle (browser).setToggleState (true, juce::sendNotificationSync);
    // All categories with favourites only, and nothing starred yet, gives an empty list.
    EXPECT_EQ (shown(), juce::StringArray());
    processor.presetManager.setFavorite ("Wide Flange", true);
    browser.refresh();
    EXPECT_EQ (shown(), juce::StringArray ("Wide Flange"));
}

TEST_F (PresetBrowser, StarColumnClickTogglesTheFavouriteAndKeepsTheRowUntilTheNextRefresh)
{
    ScopedEmbeddedFonts fonts;
    browser.refresh();
    const auto row = rowOf ("Freefall");
    ASSERT_GE (row, 0);
    // Set away from any preset's value so the check below can tell that the star click loaded
    // nothing.
    setDryWet (30.0f);

    // starColumnWidth - 1 is the last pixel of the star column, so the click toggles the favourite
    // rather than loading.
    clickRow (row, PresetBrowserView::starColumnWidth - 1);
    EXPECT_EQ (favouriteLines(), juce::StringArray ("Freefall"));
    EXPECT_TRUE (processor.presetManager.isFavorite ("Freefall"));
    EXPECT_FALSE (processor.undo()) << "a star click takes no undo snapshot";
    EXPECT_FLOAT_EQ (dryWet(), 30.0f) << "a star click loads nothing";

    // The row's star is drawn in the accent, the others' in dim grey.
    const auto accent = MaelricLookAndFeel::accentOf (browser).accent;
    const auto paintRow = [this] (int r)
    { return paintWith (600, 26, [this, r] (juce::Graphics& g) { browser.paintListBoxItem (r, g, 600, 26, false); }); };
    // Pixel (14, 13) of a 600 by 26 row lies on the star, which is in the accent only for a
    // favourite.
    EXPECT_TRUE (pixelIs (paintRow (row), 14, 13, accent));
    EXPECT_FALSE (pixelIs (paintRow (row + 1), 14, 13, accent));
    // More than 30 pixels near the accent shows a drawn star, not one stray pixel.
    EXPECT_GT (countPixelsNear (paintRow (row), accent), 30);

    // Cleared with "Favorites" on: the row stays until the list refreshes.
    Access::favouritesToggle (browser).setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (shown(), juce::StringArray ("Freefall"));
    // x 0 falls in the star column of the only row, clearing the favourite.
    clickRow (0, 0);
    EXPECT_FALSE (processor.presetManager.isFavorite ("Freefall"));
    EXPECT_FALSE (favouriteLines().contains ("Freefall"));
    EXPECT_EQ (shown(), juce::StringArray ("Freefall"));
    EXPECT_FALSE (pixelIs (paintRow (0), 14, 13, accent));
    browser.refresh();
    // With the only favourite cleared, the refresh leaves the favourites-only list empty.
    EXPECT_EQ (browser.getNumRows(), 0);
}

TEST_F (PresetBrowser, RowClickLoadsThePresetWithOneUndoStepAndKeepsTheBrowserOpen)
{
    // Saved at 25 and then moved to 80, so loading and undoing each show in the dry/wet value.
    saveUserPreset ("Bass Drop", "Ambient", 25.0f);
    setDryWet (80.0f);

    juce::StringArray picked;
    auto closes = 0;
    browser.onPresetPicked = [&] (const juce::String& name) { picked.add (name); };
    browser.onClose = [&] { ++closes; };
    browser.setVisible (true);
    browser.refresh();

    const auto row = rowOf ("Bass Drop");
    // starColumnWidth is the first pixel past the star column, so the click loads instead of
    // starring.
    clickRow (row, PresetBrowserView::starColumnWidth);

    EXPECT_FLOAT_EQ (dryWet(), 25.0f);
    EXPECT_EQ (picked, juce::StringArray ("Bass Drop"));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (browser.isVisible()) << "only Close closes the browser";
    EXPECT_FALSE (processor.presetManager.isFavorite ("Bass Drop"));
    EXPECT_EQ (Access::presetList (browser).getSelectedRow(), row);

    // The selected row is drawn with the accent highlight.
    const auto accent = MaelricLookAndFeel::accentOf (browser).accent;
    const auto selected =
        paintWith (600, 26, [&] (juce::Graphics& g) { browser.paintListBoxItem (row, g, 600, 26, true); });
    // The highlight is the accent at 18% alpha, matched with a tolerance of 6 on a pixel away from
    // the text.
    EXPECT_TRUE (pixelIs (selected, 200, 2, accent.withAlpha (0.18f), 6));

    EXPECT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (dryWet(), 80.0f);
    EXPECT_FALSE (processor.undo()) << "exactly one undo step";
}

// The highlight marks the loaded preset ("currentPresetName", which the editor stores when
// the browser picks one), wherever the filters put its row, and nothing when it is not listed.
TEST_F (PresetBrowser, HighlightFollowsTheLoadedPresetThroughSearchFiltersAndClicks)
{
    // A file that is not XML, listed as "Broken" but failing to load.
    ASSERT_TRUE (folder().getChildFile ("Broken.brevatone").replaceWithText ("not a preset"));
    processor.presetManager.setFavorite ("Freefall", true);
    // Stands in for the editor, which stores the picked name as the loaded preset.
    browser.onPresetPicked = [this] (const juce::String& name)
    { processor.getRootProperties().set (state_properties::currentPresetName, name); };

    auto& list = Access::presetList (browser);
    const auto highlighted = [&]() -> juce::String
    {
        if (list.getNumSelectedRows() == 0)
            return "(none)";
        // A second selected row would be a fault, but the first still reports.
        EXPECT_EQ (list.getNumSelectedRows(), 1);
        return shown()[list.getSelectedRow()];
    };
    const auto search = [&] (const char* text)
    {
        Access::searchBox (browser).setText (text, false);
        browser.refresh();
    };
    const auto favouritesOnly = [&] (bool on)
    { Access::favouritesToggle (browser).setToggleState (on, juce::sendNotificationSync); };
    const auto category = [&] (int id)
    { Access::categoryBox (browser).setSelectedId (id, juce::sendNotificationSync); };

    struct Step
    {
        const char* what;
        std::function<void()> run;
        juce::String expected;
    };

    const Step steps[] = {
        { "click Amgate Divisions", [&] { clickRow (rowOf ("Amgate Divisions"), 100); }, "Amgate Divisions" },
        { "search f: First Pulse is now the second row", [&] { search ("f"); }, "(none)" },
        { "search di: Amgate Divisions is the first row", [&] { search ("di"); }, "Amgate Divisions" },
        { "search cleared", [&] { search (""); }, "Amgate Divisions" },
        { "Favorites on", [&] { favouritesOnly (true); }, "(none)" },
        { "Favorites off", [&] { favouritesOnly (false); }, "Amgate Divisions" },
        { "category Breakdowns", [&] { category (7); }, "(none)" },
        { "All categories", [&] { category (1); }, "Amgate Divisions" },
        { "star clicked on another row", [&] { clickRow (rowOf ("Tape Sick"), 0); }, "Amgate Divisions" },
        { "a preset that fails to load clicked", [&] { clickRow (rowOf ("Broken"), 100); }, "Amgate Divisions" },
        { "loaded elsewhere, then a refresh",
          [&]
          {
              processor.getRootProperties().set (state_properties::currentPresetName, "Tape Sick");
              browser.refresh();
          },
          "Tape Sick" },
        { "loaded preset no longer listed",
          [&]
          {
              processor.getRootProperties().set (state_properties::currentPresetName, "Gone Away");
              browser.refresh();
          },
          "(none)" },
    };

    browser.refresh();
    // Row 1 under no filter; the "f" search then puts First Pulse at that index, so an unchanged
    // selection index would highlight the wrong preset.
    ASSERT_EQ (rowOf ("Amgate Divisions"), 1);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.run();
        EXPECT_EQ (highlighted(), step.expected);
    }
}

// The editor asks the open browser on every tick to follow the loaded preset: that reads
// nothing from disk, whichever preset is loaded now.
TEST_F (PresetBrowser, FollowingTheLoadedPresetMovesTheHighlightWithoutReadingTheDisk)
{
    saveUserPreset ("Bass Drop", "Ambient");
    auto& list = Access::presetList (browser);
    const auto highlighted = [&]() -> juce::String
    { return list.getNumSelectedRows() == 1 ? shown()[list.getSelectedRow()] : "(none)"; };
    const auto load = [&] (const char* name)
    { processor.getRootProperties().set (state_properties::currentPresetName, name); };

    browser.setVisible (true);
    load ("Freefall");
    browser.refresh();
    ASSERT_EQ (highlighted(), "Freefall");

    // Created after the first refresh, so only reads made by the later steps are counted.
    FolderReadCounter reads (folder());

    struct Step
    {
        const char* loaded;
        const char* expected;
    };

    for (const auto& step : { Step { "Bass Drop", "Bass Drop" }, Step { "Gone Away", "(none)" },
                              Step { "Tape Sick", "Tape Sick" }, Step { "", "(none)" } })
    {
        SCOPED_TRACE (step.loaded);
        load (step.loaded);
        // Three ticks per step, as the editor would call it again and again, must still read
        // nothing.
        for (int tick = 0; tick < 3; ++tick)
            browser.followLoadedPreset();
        EXPECT_EQ (highlighted(), juce::String (step.expected));
    }

    EXPECT_EQ (reads.takeCount(), 0);

    browser.refresh();
    // A refresh must show up as reads, proving that a zero above is not the counter missing
    // events.
    EXPECT_GT (reads.takeCount(), 0) << "the count sees what a refresh reads";
}

TEST_F (PresetBrowser, FailedLoadKeepsTheSnapshotAndPicksNothing)
{
    ASSERT_TRUE (folder().getChildFile ("Broken.brevatone").replaceWithText ("not a preset"));
    setDryWet (60.0f);

    auto picks = 0;
    browser.onPresetPicked = [&] (const juce::String&) { ++picks; };
    browser.refresh();
    clickRow (rowOf ("Broken"), 100);

    EXPECT_EQ (picks, 0);
    EXPECT_FLOAT_EQ (dryWet(), 60.0f);
    // The undo snapshot taken before the failed load stays, so exactly one undo succeeds and
    // restores the same state.
    EXPECT_TRUE (processor.undo());
    EXPECT_FALSE (processor.undo());
}

TEST_F (PresetBrowser, CloseCallsOnCloseWhenSet)
{
    // Counts delivered clicks so the test knows triggerClick's asynchronous click has arrived
    // before checking onClose.
    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } delivered;

    auto& close = Access::closeButton (browser);
    close.addListener (&delivered);

    close.triggerClick(); // nothing set: the click does nothing
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return delivered.clicks == 1; }));

    auto closes = 0;
    browser.onClose = [&] { ++closes; };
    close.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return delivered.clicks == 2; }));
    EXPECT_EQ (closes, 1);

    close.removeListener (&delivered);
}

TEST_F (PresetBrowser, PaintingAScrolledListOfManyPresetsReadsNothingFromDisk)
{
    ScopedEmbeddedFonts fonts;
    saveUserPreset ("User 0", "Ambient");
    const auto text = folder().getChildFile ("User 0.brevatone").loadFileAsString();
    // Copies of User 0's file; even i keep "Ambient", odd i get "Drum Fills", so 250 of the 500
    // fall in each category.
    for (int i = 1; i < 500; ++i)
        ASSERT_TRUE (folder()
                         .getChildFile ("User " + juce::String (i) + ".brevatone")
                         .replaceWithText (text.replace ("presetCategory=\"Ambient\"",
                                                         i % 2 == 0 ? "presetCategory=\"Ambient\""
                                                                    : "presetCategory=\"Drum Fills\"")));
    // Every seventh preset starred, from User 0 up to User 497.
    for (int i = 0; i < 500; i += 7)
        processor.presetManager.setFavorite ("User " + juce::String (i), true);

    FolderReadCounter reads (folder());
    browser.refresh();
    // 500 user presets plus the 27 factory ones left when only one user preset is saved, from the
    // first test's 28.
    ASSERT_EQ (browser.getNumRows(), 527);
    const auto firstRefresh = reads.take();
    EXPECT_GE (firstRefresh.count ("User 250.brevatone"), 1) << "the counter sees preset reads";

    // A refresh with nothing changed lists the folder and reads the favourites, but parses
    // no preset again; the filters still see every category.
    Access::categoryBox (browser).setSelectedId (3, juce::sendNotificationSync); // "Drum Fills"
    for (const auto& [name, count] : reads.take())
        EXPECT_FALSE (name.endsWith (".brevatone")) << name << " read again";
    // The 250 odd-numbered user presets plus the 3 factory presets the filter test lists under
    // "Drum Fills".
    EXPECT_EQ (browser.getNumRows(), 250 + 3);
    Access::categoryBox (browser).setSelectedId (1, juce::sendNotificationSync);
    // The category change's reads are drained so only painting is counted below.
    reads.take();

    auto& list = Access::presetList (browser);
    for (const auto proportion : { 0.0, 0.3, 0.5, 0.77, 1.0 })
    {
        list.setVerticalPosition (proportion);
        const auto image = paintComponent (browser);
        // More than 50 pixels near the text colour at each scroll position shows the rows' names
        // were drawn.
        EXPECT_GT (countPixelsNear (image, MaelricLookAndFeel::getColours (browser).text), 50);
    }
    // A row index above 500 near the list's bottom shows the last position reached the end of the
    // 527 rows.
    EXPECT_GT (list.getRowContainingPosition (20, list.getHeight() - 5), 500) << "scrolled to the end";

    EXPECT_EQ (reads.takeCount(), 0) << "painting touched the presets folder";
}

TEST_F (PresetBrowser, ControlsAndLookFollowTheLayoutAndTheAccent)
{
    EXPECT_EQ (Access::titleLabel (browser).getBounds(), juce::Rectangle<int> (14, 14, 100, 24));
    // The 14-pixel margin of the 1056-wide view, with the 70-wide button at the right.
    EXPECT_EQ (Access::closeButton (browser).getBounds(), juce::Rectangle<int> (1056 - 14 - 70, 14, 70, 24));
    EXPECT_EQ (Access::searchBox (browser).getBounds(), juce::Rectangle<int> (14, 46, 510, 26));
    EXPECT_EQ (Access::favouritesToggle (browser).getBounds(), juce::Rectangle<int> (1042 - 80, 46, 80, 26));
    EXPECT_EQ (Access::categoryBox (browser).getBounds(), juce::Rectangle<int> (530, 47, 1042 - 80 - 530, 24));
    // Below the 80-pixel header, down to the 14-pixel bottom margin of the 576-high view.
    EXPECT_EQ (Access::presetList (browser).getBounds(), juce::Rectangle<int> (14, 80, 1028, 576 - 14 - 80));
    EXPECT_EQ (Access::presetList (browser).getRowHeight(), 26);

    auto& categories = Access::categoryBox (browser);
    ASSERT_EQ (categories.getNumItems(), 10);
    EXPECT_EQ (categories.getItemText (0), "All categories");
    // Item ids run one above their indices, so index 9 has id 10.
    EXPECT_EQ (categories.getItemId (9), 10);
    EXPECT_EQ (categories.getItemText (9), "Live Performance");
    EXPECT_EQ (categories.getSelectedId(), 1);
    EXPECT_EQ (Access::searchBox (browser).getTextToShowWhenEmpty(), "Search...");

    // A look-and-feel of the green accent recolours the title and the outline.
    ScopedLiveAccent liveAccent;
    Alt3dLookAndFeel green (greenAccent);
    green.setAccent (true);
    browser.setLookAndFeel (&green);
    EXPECT_EQ (Access::titleLabel (browser).findColour (juce::Label::textColourId), greenAccent.accent);
    const auto image = paintComponent (browser);
    // The pixel at x 528 in the top row lies on the outline, which should now lean green.
    const auto outline = image.getPixelAt (528, 0);
    EXPECT_GT (outline.getGreen(), outline.getRed() + 10) << outline.toDisplayString (true);
    EXPECT_TRUE (pixelIs (image, 528, 10, lookColours.menuBackground));
    // Back to the default look-and-feel, whose title colour follows the current accent again.
    browser.setLookAndFeel (nullptr);
    EXPECT_EQ (Access::titleLabel (browser).findColour (juce::Label::textColourId), currentAccent.accent);
}
