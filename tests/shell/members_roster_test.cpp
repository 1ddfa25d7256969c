/*
 * Exercises MembersRoster and the free functions beside it: adding members from a name, NUL, id
 * record, the rows shown newest first, the customer_info attendee table filled in arrival order,
 * state updates, video show and hide, zoom, private voice marks, and the refusal, button and label
 * rules of the members page. The Roster fixture resets the roster, the customer_view table and the
 * zoom and voice globals before each test, because these tables and globals live for the whole
 * process and are shared by every test. The MembersRules tests need no fixture, since they only
 * pass MembersSession values to the rule functions. Records are built with record(), and row
 * columns are read with sub(), which counts from one.
 */
#include "shell/members_roster.h"

#include "core/global_state.h"
#include "core/ui_text.h"
#include "media/voice_state.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Builds a record in the layout add_member parses: the name, one NUL byte, then the id printed at
// least four characters wide. For example, record("ann", 4321) gives the eight bytes "ann", NUL,
// "4321".
std::string record(const std::string& name, int id)
{
    // Eight bytes hold at most seven characters plus the terminator, and snprintf cuts longer
    // output.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4d", id);
    // Appending the char keeps the NUL inside the std::string and counted in its size, which is
    // why callers pass size() rather than a C-string length.
    return name + '\0' + digits;
}

// Columns count from one, so sub(row, 1) reads row.sub[0]. A null entry reads as "", so a column
// with no text compares equal to the empty string.
std::string sub(const RosterRow& row, int column)
{
    const char* t = row.sub[static_cast<size_t>(column - 1)];
    return t ? t : "";
}

// Reads the record's name up to its first NUL.
std::string info_name(int i) { return customer_info[static_cast<size_t>(i)].name.data(); }

class Roster : public ::testing::Test {
protected:
    // The roster's tables and the zoom and voice globals outlive each test. Without this reset, a
    // test would see the members, hidden-video entries, zoom or voice partner left behind by the
    // one before it. The value -1 stands for no zoomed member and no voice partner, as later tests
    // check.
    void SetUp() override
    {
        // clear() also empties customer_info, as the first test checks, so that table needs no
        // reset of its own here.
        roster.clear();
        for (customer_view_record& v : customer_view)
            v = customer_view_record {};
        g_zoomed_customer_id = -1;
        g_private_voice_chat = 0;
        g_private_voice_partner_id = -1;
    }
    bool add(const std::string& name, int id, int32_t flags = 0)
    {
        std::string r = record(name, id);
        // Passing the full size hands the embedded NUL and the id bytes to add_member.
        return roster.add_member(r.data(), r.size(), flags);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const RosterRow& r : roster.rows())
            out.push_back(r.name);
        return out;
    }
    MembersRoster roster;
};

TEST_F(Roster, NewestMemberStandsFirstWithItsPictureAndAttendeeRecord)
{
    ASSERT_TRUE(add("first", 1001, member_flag_bit_chairman));
    ASSERT_TRUE(add("second", 1002, member_flag_bit_presenter | member_flag_bit_hand));
    ASSERT_TRUE(add("third", 1003, member_flag_bit_talking));
    EXPECT_EQ(names(), (std::vector<std::string> { "third", "second", "first" }));
    const auto& rows = roster.rows();
    // Images are 0 for a plain member, 1 for a presenter and 2 for a chairman. The next check
    // shows that chairman wins over presenter when both bits are set.
    EXPECT_EQ(rows[0].image, 0);
    EXPECT_EQ(rows[1].image, 1);
    EXPECT_EQ(rows[2].image, 2);
    EXPECT_EQ(roster_image_for(member_flag_bit_chairman | member_flag_bit_presenter), 2);
    // Column 3 carries the talking text and column 1 the hand text. Column 4 carries the video
    // state, which starts as "Show" for every new member.
    EXPECT_EQ(sub(rows[0], 3), "Talking");
    EXPECT_EQ(sub(rows[1], 1), "Hand Raised");
    EXPECT_EQ(sub(rows[2], 1), "");
    for (const RosterRow& r : rows)
        EXPECT_EQ(sub(r, 4), "Show");

    // Attendee records fill in arrival order, in the first free slots.
    EXPECT_EQ(info_name(0), "first");
    // Slot 1 holds "second": records fill in arrival order while rows run newest first, so a row
    // index and a record index run in opposite directions.
    EXPECT_EQ(customer_info[1].customer_id, 1002);
    EXPECT_EQ(customer_info[1].flags, member_flag_bit_presenter | member_flag_bit_hand);
    EXPECT_EQ(customer_info[2].in_use, 1);

    // clear() empties the rows and the attendee table together, leaving each slot with in_use 0
    // and an empty name.
    roster.clear();
    EXPECT_TRUE(roster.rows().empty());
    EXPECT_EQ(customer_info[0].in_use, 0);
    EXPECT_EQ(info_name(0), "");
}

// The pages that draw the members' pictures walk the records in the list's order.
TEST_F(Roster, AttendeeRecordsAreWalkedInTheListsOrder)
{
    // The second pass runs after clear(), to check that a refilled roster is still walked in row
    // order, newest first, rather than in slot order.
    for (const char* refill : { "once", "after a refresh" }) {
        roster.clear();
        ASSERT_TRUE(add("first", 1001));
        ASSERT_TRUE(add("second", 1002));
        ASSERT_TRUE(add("third", 1003));
        std::vector<std::string> walked;
        // The walk yields pointers into customer_info, ordered like rows().
        for (const customer_info_record* r : attendees_in_list_order())
            walked.push_back(r->name.data());
        EXPECT_EQ(walked, names()) << refill;
    }
}

TEST_F(Roster, RecordsWithoutAReadableIdAreListedAsMinusOneAndStrangeFlagsLoseTheirUnknownBits)
{
    // Collects log lines so the parser's messages can be checked below.
    LogCapture log;
    struct Case {
        const char* name;
        std::string record;
        std::string member;
        int id;
    } cases[] = {
        { "id of four digits", record("ann", 4321), "ann", 4321 },
        { "no NUL, no id", "lonely", "lonely", -1 },
        { "id not a number", std::string("bob\0ab12", 8), "bob", -1 },
        { "id with a tail", std::string("cid\0" "12x", 7), "cid", -1 },
        { "empty id", std::string("dee\0", 4), "dee", -1 },
        { "past 127 bytes", record(std::string(125, 'e'), 1004), std::string(125, 'e'), -1 },
    };
    // Every case goes into the same roster, and the newest row stands first, so front() is always
    // the member just added.
    for (const Case& c : cases) {
        EXPECT_TRUE(roster.add_member(c.record.data(), c.record.size(), 0)) << c.name;
        EXPECT_EQ(roster.rows().front().name, c.member) << c.name;
        EXPECT_EQ(roster.rows().front().customer_id, c.id) << c.name;
    }
    // A null record is refused and adds no row.
    EXPECT_FALSE(roster.add_member(nullptr, 0, 0));
    EXPECT_TRUE(log.contains("member id \"ab12\" not a number in parse_member_record.\n"));
    // The 125-character name plus the NUL and four id bytes makes 130 bytes. The name is kept
    // whole, but the id reads as -1.
    EXPECT_TRUE(log.contains("member record of 130 bytes, longer than 127, in parse_member_record.\n"));
    // No state message reaches a row without an id.
    EXPECT_EQ(roster.update_member(-2, 4), -1);

    roster.clear();
    // 0x7f3 is 2035, the number logged below. Masking it with the known flag bits leaves 0x3, in
    // both the row and the record.
    ASSERT_TRUE(add("odd", 1005, 0x7f3));
    EXPECT_EQ(roster.rows()[0].flags, 0x3);
    EXPECT_EQ(customer_info[0].flags, 0x3);
    // update_member returns the updated row's index, here 0. A flag value of -1 has every bit set,
    // so after masking the row holds exactly member_flag_bits.
    EXPECT_EQ(roster.update_member(1005, -1), 0);
    EXPECT_EQ(roster.rows()[0].flags, member_flag_bits);
    EXPECT_TRUE(log.contains("member flags 2035 outside their bits in MembersRoster::add_member.\n"));
}

// Rows keep a name whole, but the attendee table stores at most 63 characters. A 63-character name
// fits exactly, while the longer ones are cut to 63.
TEST_F(Roster, LongNamesStayWholeInTheRowAndAreCutTo63InTheTables)
{
    std::string n63(63, 'a'), n64(64, 'b'), n120(120, 'c');
    ASSERT_TRUE(add(n63, 1001));
    ASSERT_TRUE(add(n64, 1002));
    ASSERT_TRUE(add(n120, 1003));
    EXPECT_EQ(roster.rows()[1].name, n64);
    EXPECT_EQ(roster.rows()[0].name, n120);
    // Slot 0 holds the first arrival, n63, while row 0 holds the newest, n120.
    EXPECT_EQ(info_name(0), n63);
    EXPECT_EQ(info_name(1), std::string(63, 'b'));
    EXPECT_EQ(info_name(2), std::string(63, 'c'));
}

// Filling customer_count slots and adding one more member yields 101 rows. The 101st member gets a
// row but no slot.
TEST_F(Roster, MemberPastTheHundredthGetsARowWithoutARecord)
{
    for (int i = 0; i < customer_count; ++i)
        ASSERT_TRUE(add("m" + std::to_string(i), 1000 + i));
    ASSERT_TRUE(add("late", 2000, member_flag_bit_hand));
    EXPECT_EQ(roster.rows().size(), 101u);
    EXPECT_EQ(roster.rows()[0].name, "late");
    // No slot holds id 2000, so the late member has no record.
    for (const customer_info_record& r : customer_info)
        EXPECT_NE(r.customer_id, 2000);
    // Its state still shows in the row.
    EXPECT_EQ(roster.update_member(2000, 0), 0);
    // Updating with flags 0 clears the hand the member was added with, which shows that rows are
    // updated even when no record exists.
    EXPECT_EQ(sub(roster.rows()[0], 1), "");
}

TEST_F(Roster, MemberStateRewritesTheRowAndEveryRecordOfTheId)
{
    add("ann", 1001);
    add("bob", 1002);
    // The return value is the row index: ann is row 1 because bob arrived after her.
    EXPECT_EQ(roster.update_member(1001, member_flag_bit_hand | member_flag_bit_talking), 1);
    EXPECT_EQ(sub(roster.rows()[1], 1), "Hand Raised");
    EXPECT_EQ(sub(roster.rows()[1], 3), "Talking");
    // The matching record's flags are rewritten along with the row.
    EXPECT_EQ(customer_info[0].flags, member_flag_bit_hand | member_flag_bit_talking);
    EXPECT_EQ(roster.update_member(1001, 0), 1);
    EXPECT_EQ(sub(roster.rows()[1], 1), "");
    // A role given or taken shows in the picture at once.
    EXPECT_EQ(roster.rows()[1].image, 0);
    roster.update_member(1001, member_flag_bit_presenter);
    EXPECT_EQ(roster.rows()[1].image, 1);
    roster.update_member(1001, member_flag_bit_chairman | member_flag_bit_presenter);
    EXPECT_EQ(roster.rows()[1].image, 2);
    // An id with no row returns -1.
    EXPECT_EQ(roster.update_member(4444, 4), -1);
}

TEST_F(Roster, HiddenVideoComesBackWithShowAllAndHideAllHidesEveryRow)
{
    add("ann", 1001);
    add("bob", 1002);
    // Row 0 is bob because he was added last.
    roster.show_video(0, false);  // bob
    EXPECT_EQ(sub(roster.rows()[0], 4), "Not Show");
    // customer_view_shows looks up the customer_view table by name, and that table is not emptied
    // by clear(). So bob, added again, still reads "Not Show".
    EXPECT_FALSE(customer_view_shows("bob"));
    EXPECT_TRUE(customer_view_shows("ann"));
    // A member who comes again is shown by its record.
    roster.clear();
    add("bob", 1002);
    EXPECT_EQ(sub(roster.rows()[0], 4), "Not Show");
    add("ann", 1001);

    // Showing all video drops the hidden entries, leaving customer_view slot 0 unused.
    roster.show_all_video();
    EXPECT_TRUE(customer_view_shows("bob"));
    EXPECT_EQ(sub(roster.rows()[1], 4), "Show");
    EXPECT_EQ(customer_view[0].in_use, 0);

    // Hiding all writes one customer_view entry per row, in row order. After clear(), ann was
    // added last, so she comes first.
    roster.hide_all_video();
    EXPECT_EQ(std::string(customer_view[0].name.data()), "ann");
    EXPECT_EQ(std::string(customer_view[1].name.data()), "bob");
    for (const RosterRow& r : roster.rows())
        EXPECT_EQ(sub(r, 4), "Not Show");
}

TEST_F(Roster, ZoomShowsOnlyTheChosenMemberAndGoesToAllOnlyFromThePresenterInPushMode)
{
    add("ann", 1001);
    add("bob", 1002);
    add("cid", 1003);
    struct Case {
        bool presenter, push_mode, sent;
    } cases[] = { { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false } };
    // zoom and restore_zoom each return true only when the user is presenter and push mode is on.
    // That is the only case in which they send the change to all members. Both calls return the
    // same value for the same flags.
    for (const Case& c : cases) {
        // Rows run cid, bob, ann, so row 1 is bob, id 1002.
        EXPECT_EQ(roster.zoom(1, c.presenter, c.push_mode), c.sent);
        EXPECT_EQ(g_zoomed_customer_id.load(), 1002);
        EXPECT_EQ(sub(roster.rows()[0], 4), "Not Show");
        EXPECT_EQ(sub(roster.rows()[1], 4), "Show");
        EXPECT_EQ(sub(roster.rows()[2], 4), "Not Show");
        EXPECT_EQ(roster.restore_zoom(c.presenter, c.push_mode), c.sent);
        EXPECT_EQ(g_zoomed_customer_id.load(), -1);
    }
    // zoom_told selects the member by id rather than by row. Here it zooms ann, in row 2.
    roster.zoom_told(1001);
    EXPECT_EQ(g_zoomed_customer_id.load(), 1001);
    EXPECT_EQ(sub(roster.rows()[2], 4), "Show");
    EXPECT_EQ(sub(roster.rows()[1], 4), "Not Show");
}

TEST_F(Roster, PrivateVoicePartnerRowsReadVoiceChatToUntilItEnds)
{
    add("ann", 1001);
    add("bob", 1002);
    // Starting private voice sets g_private_voice_chat to 1 and writes the mark into column 2 of
    // the partner's row only.
    roster.begin_private_voice(1002);
    EXPECT_EQ(g_private_voice_chat.load(), 1);
    EXPECT_EQ(sub(roster.rows()[0], 2), "Private Voice Chat To");
    EXPECT_EQ(sub(roster.rows()[1], 2), "");
    // A state message keeps the mark.
    roster.update_member(1002, member_flag_bit_hand);
    EXPECT_EQ(sub(roster.rows()[0], 2), "Private Voice Chat To");
    // A new row for the partner's id also gets the mark.
    add("bob again", 1002);
    EXPECT_EQ(sub(roster.rows()[0], 2), "Private Voice Chat To");
    // Ending private voice resets the partner id to -1 and clears column 2 on every row.
    roster.end_private_voice();
    EXPECT_EQ(g_private_voice_partner_id.load(), -1);
    for (const RosterRow& r : roster.rows())
        EXPECT_EQ(sub(r, 2), "");
}

TEST_F(Roster, AMemberIsFoundByNameForTheirLeaving)
{
    ASSERT_TRUE(add("ann", 1000));
    ASSERT_TRUE(add("bob", 1001));
    // Lookup matches whole names only: "an" does not find "ann", and "" finds nobody. After
    // clear(), nobody is found.
    EXPECT_EQ(customer_id_of_member("bob"), 1001);
    EXPECT_EQ(customer_id_of_member("ann"), 1000);
    EXPECT_EQ(customer_id_of_member("an"), -1);
    EXPECT_EQ(customer_id_of_member(""), -1);
    roster.clear();
    EXPECT_EQ(customer_id_of_member("bob"), -1);
}

TEST(MembersRules, EachActionIsRefusedInThePagesWordsUntilItsRoleAndStateAllowIt)
{
    MembersSession none;
    MembersSession member;
    member.logged_in = true;
    member.room_number = 3;
    member.has_selection = true;
    MembersSession chairman = member;
    chairman.chairman = true;
    MembersSession controlled = member;
    controlled.chairman_control = true;
    MembersSession unselected_chairman = chairman;
    unselected_chairman.has_selection = false;
    // When private voice is already on, the private_voice action is allowed without a selection.
    // Without private voice, a selection is required.
    MembersSession in_voice = none;
    in_voice.private_voice = true;
    struct Case {
        MembersAction action;
        MembersSession session;
        const char* refusal;
    } cases[] = {
        { MembersAction::boost, member, "Only Chairman can do this." },
        { MembersAction::boost, unselected_chairman, "Please select a member to boost." },
        { MembersAction::boost, chairman, nullptr },
        { MembersAction::set_password, none, "Please Join a meeting room before set passwd." },
        { MembersAction::set_chairman_password, none, "Please Join a meeting room before set passwd." },
        { MembersAction::set_password, member, nullptr },
        { MembersAction::start_meeting, none, "Please login first." },
        { MembersAction::start_meeting, MembersSession { true }, "Please join a meeting room first." },
        { MembersAction::start_meeting, controlled, nullptr },  // no chairman check
        { MembersAction::stop_meeting, member, nullptr },
        { MembersAction::stop_meeting, controlled, "Only Chairman could stop meeting. Please request chairman first." },
        { MembersAction::private_chat, unselected_chairman, "Please select a member to chat with." },
        { MembersAction::private_chat, member, nullptr },
        { MembersAction::private_voice, none, "Please select a member to chat with." },
        { MembersAction::private_voice, in_voice, nullptr },
        { MembersAction::allow_talk, member, "Only Chairman can allow members to talk." },
        { MembersAction::allow_talk, unselected_chairman, "Please choose a person." },
        { MembersAction::allow_talk, chairman, nullptr },
        { MembersAction::room_options, member, "Only Chairman can do this." },
        { MembersAction::room_options, chairman, nullptr },
        { MembersAction::set_presenter, member, "Only Chairman can do this." },
        { MembersAction::remove_presenter, unselected_chairman, "Please choose a person." },
        { MembersAction::set_presenter, chairman, nullptr },
        { MembersAction::show_video, none, "Please select a member." },
        { MembersAction::zoom, none, "Please select a member." },
        { MembersAction::hide_video, member, nullptr },
        { MembersAction::refresh, none, nullptr },
        { MembersAction::leave, none, nullptr },
        { MembersAction::raise_hand, none, nullptr },
        { MembersAction::restore, none, nullptr },
    };
    // A null refusal means the action is allowed. Both sides print as "(none)" so that
    // EXPECT_STREQ can compare them.
    for (const Case& c : cases) {
        const char* got = members_refusal(c.action, c.session);
        EXPECT_STREQ(got ? got : "(none)", c.refusal ? c.refusal : "(none)") << static_cast<int>(c.action);
    }
}

TEST(MembersRules, ButtonsFollowTheMeetingTheHandTheVoiceAndTheRoles)
{
    MembersSession s;
    // A default session has start enabled, stop disabled and every toggle in its off wording.
    MembersButtons b = members_buttons(s);
    EXPECT_TRUE(b.start_meeting_enabled);
    EXPECT_FALSE(b.stop_meeting_enabled);
    EXPECT_STREQ(b.hand_text, "Raise Hand");
    EXPECT_STREQ(b.voice_text, "Private Voice Chat");
    EXPECT_STREQ(b.chairman_text, "Request Chairman");
    // In a room, only the chairman may start the meeting.
    s.logged_in = true;
    s.room_number = 1;
    EXPECT_FALSE(members_buttons(s).start_meeting_enabled);
    s.chairman = true;
    EXPECT_TRUE(members_buttons(s).start_meeting_enabled);
    // The chained assignment sets all five flags to true at once.
    s.meeting_started = s.hand_raised = s.private_voice = s.chairman = s.presenter = true;
    b = members_buttons(s);
    EXPECT_FALSE(b.start_meeting_enabled);
    EXPECT_TRUE(b.stop_meeting_enabled);
    EXPECT_STREQ(b.hand_text, "Lower Hand");
    EXPECT_STREQ(b.voice_text, "Stop PVoice Chat");
    EXPECT_STREQ(b.voice_menu_text, "Stop Private Voice Chat");
    EXPECT_STREQ(b.chairman_text, "Giveup Chairman");
    EXPECT_STREQ(b.presenter_text, "Giveup Presenter");
}

TEST(MembersRules, RoomLabelSaysWhetherTheMeetingRuns)
{
    // Status 1 reads Started, 0 reads Stopped, and any other value reads unknown.
    EXPECT_EQ(members_room_label("Lobby", 1), "Lobby (Started)");
    EXPECT_EQ(members_room_label("Lobby", 0), "Lobby (Stopped)");
    EXPECT_EQ(members_room_label("Lobby", 7), "Lobby (unknown)");
    // Every piece of the label is the catalogue's, the brackets too.
    set_text_translator([](const char* source) {
        const std::map<std::string, std::string> zh { { "(%s)", "（%s）" }, { "Stopped", "已停止" },
                                                      { "(unknown)", "（未知）" } };
        auto it = zh.find(source);
        // Strings missing from the map come back unchanged, so the room name "Lobby" stays as it
        // is.
        return it == zh.end() ? std::string(source) : it->second;
    });
    EXPECT_EQ(members_room_label("Lobby", 0), "Lobby （已停止）");
    EXPECT_EQ(members_room_label("Lobby", 7), "Lobby （未知）");
    // Resetting the translator restores the untranslated text for the tests that follow.
    set_text_translator(nullptr);
}

} // namespace
