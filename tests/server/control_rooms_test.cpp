/*
 * Drives ControlRooms through client_identified, handle and client_gone, with a Recorder standing
 * in as ControlOutput so every send, room open and close, membership change and private voice link
 * can be asserted on. The Rooms fixture passes a clock lambda that reads the fixture's `now`, so a
 * test can move time forward between calls. Recorder::take pulls out one client's messages in
 * order and removes them, so each assertion sees only traffic that arrived after the last take or
 * clear. A client must be identified before login, and logged in before most requests are
 * answered. ConfiguredRooms adds a password-protected room, servers, texts and versions, and the
 * last tests read a config file from disk.
 */
#include "server/control_rooms.h"

#include "core/messages.h"
#include "core/refusal_texts.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// One recorded send_to call; the defaulted operator== lets whole vectors be compared field by
// field, and the operator<< below lets gtest print a mismatch.
struct Sent {
    int to;
    // Holds the second argument of send_to; depending on the message, the tests put a member id, a
    // member flag or a board index here.
    int field2;
    int number;
    std::string body;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << "{to " << s.to << ", f2 " << s.field2 << ", " << s.number << ", \"" << s.body << "\"}";
}

// Keeps each ControlOutput call in a public container for the tests to inspect.
class Recorder : public ControlOutput {
public:
    void send_to(int id, int field2, int number, std::string_view body) override
    {
        // Recorded before any drop, so the message that triggers a drop still shows up for its
        // target.
        sent.push_back({ id, field2, number, std::string(body) });
        // The core drops a client whose queue is full in the middle of the send.
        if (id == drop_on_send && rooms) {
            // Reset before calling client_gone, so a send to the same id made from inside
            // client_gone does not drop it again and recurse.
            drop_on_send = -1;
            rooms->client_gone(id);
        }
    }
    int drop_on_send = -1;
    ControlRooms* rooms = nullptr;
    void log_line(const std::string& line) override { log.push_back(line); }
    // Returns the count of rooms opened so far, so numbers start at 1 and rise by one per room;
    // this is why Lobby enters as 1 and a later Design as 2.
    int room_opened(const std::string& name) override
    {
        opened.push_back(name);
        return static_cast<int>(opened.size());
    }
    void room_closed(int number) override { closed.push_back(number); }
    // `where` mirrors membership: entering overwrites the entry, leaving erases it, and the map is
    // checked empty once every member is gone.
    void member_entered(int id, int number) override { where[id] = number; }
    void member_left(int id) override { where.erase(id); }
    void private_voice_agreed(int id, int partner) override { links.emplace_back(id, partner); }
    std::vector<std::pair<int, int>> links;

    // What one client got, in order, and forget it.
    std::vector<Sent> take(int id)
    {
        // Splits sent into this client's messages and the rest, keeping order in both; only the
        // rest stays, so a second take for the same id is empty until new sends arrive.
        std::vector<Sent> mine, rest;
        for (Sent& s : sent)
            (s.to == id ? mine : rest).push_back(s);
        sent = rest;
        return mine;
    }
    // Same as take, message numbers only, and it also consumes the messages.
    std::vector<int> numbers(int id)
    {
        std::vector<int> out;
        for (const Sent& s : take(id))
            out.push_back(s.number);
        return out;
    }
    std::vector<Sent> sent;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    std::vector<int> closed;
    std::map<int, int> where; // customer id -> room number
};

// Builds a member-list body: the name, one NUL, then the id right-aligned in four characters;
// ("ann", 1) gives "ann", '\0', "   1". The std::string(1, '\0') is needed because a NUL inside a
// literal would end it.
std::string record(const std::string& name, int id)
{
    char id_text[8];
    std::snprintf(id_text, sizeof id_text, "%4d", id);
    return name + std::string(1, '\0') + id_text;
}

class Rooms : public ::testing::Test {
protected:
    // now and out are declared before rooms, so both exist before rooms is built from them; the
    // lambda reads now at every call, which is how a test advances time.
    explicit Rooms(ControlConfig config = default_control_config())
        : rooms(std::move(config), out, [this] { return now; })
    {
    }
    // Identifies the client first, then logs in with "name:code" and consumes the LOGIN_OK.
    // Because this helper returns void, a failing ASSERT here ends only the helper and the test
    // carries on.
    void login(int id, const std::string& name)
    {
        rooms.client_identified(id);
        rooms.handle(id, 0, MSG_LOGIN, name + ":code");
        ASSERT_EQ(out.take(id), (std::vector<Sent> { { id, 0, MSG_LOGIN_OK, name } }));
    }
    void join(int id, const std::string& room, const std::string& password = "")
    {
        // The body is "room:password"; with no password it ends in a bare colon, as in "Lobby:".
        rooms.handle(id, 0, MSG_ROOM_JOIN, room + ":" + password);
    }
    void clear() { out.sent.clear(); }

    int64_t now = 1000;
    Recorder out;
    ControlRooms rooms;
};

// Board takes "secret" to enter and "boss" to become chairman, as the join test shows;
// newest_version shows up in MSG_NEW_VERSION, while the default config answers 1:9:4.
ControlConfig two_rooms()
{
    ControlConfig c = default_control_config();
    c.rooms.push_back({ "Board", "secret", "boss" });
    c.servers.push_back({ "Second", "127.0.0.1", 9082 });
    c.servers.push_back({ "Third", "127.0.0.1", 9083 });
    c.company_text = "Kelo Inc";
    c.logo_file = "logo.gif";
    c.newest_version = { 1, 9, 5 };
    c.server_version_text = "tamblo-server 1.9.4";
    return c;
}

class ConfiguredRooms : public Rooms {
protected:
    // Hands the richer config to the base fixture's constructor.
    ConfiguredRooms() : Rooms(two_rooms()) {}
};

} // namespace

TEST_F(Rooms, LoginNeedsIdentificationAndAUniqueWellFormedName)
{
    // Client 5 was never identified, so even a valid login gets no answer at all.
    rooms.handle(5, 0, MSG_LOGIN, "ann:code");
    EXPECT_TRUE(out.sent.empty());
    login(1, "ann");
    rooms.client_identified(2);
    // In order: a name already taken, no colon, an empty name, a blank name, and a 40-character
    // name; each gets exactly one LOGIN_FAILED.
    for (std::string body : std::vector<std::string> { "ann:x", "nocolon", ":code", "   :code", std::string(40, 'n') + ":" + std::string(30, 'c') }) {
        rooms.handle(2, 0, MSG_LOGIN, body);
        EXPECT_EQ(out.numbers(2), std::vector<int> { MSG_LOGIN_FAILED }) << body;
    }
    // Before a login only the version and server-list requests are answered.
    rooms.handle(2, 0, MSG_ROOM_LIST_REFRESH, "");
    EXPECT_EQ(out.numbers(2), std::vector<int> { MSG_NOT_LOGGED_IN });
    rooms.handle(2, 0, MSG_990, "");
    // Version parts are padded to four characters each and joined by colons.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_NEW_VERSION, "   1:   9:   4" } }));
    // A name frees up at logout.
    rooms.handle(1, 0, MSG_LOGOUT, "");
    // A logout is answered with NOT_LOGGED_IN, and ann's name becomes free for client 2.
    EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_NOT_LOGGED_IN });
    login(2, "ann");
}

TEST_F(ConfiguredRooms, AccessCodeIsCheckedWhenConfigured)
{
    ControlConfig c = two_rooms();
    c.access_code = "letmein";
    Recorder o;
    // Built with no clock argument, so this test uses its own ControlRooms and Recorder and
    // ignores the fixture's.
    ControlRooms r(c, o);
    r.client_identified(1);
    r.handle(1, 0, MSG_LOGIN, "ann:wrong");
    r.handle(1, 0, MSG_LOGIN, "ann:letmein");
    // A wrong code fails and the configured one succeeds, on the same client and name.
    EXPECT_EQ(o.numbers(1), (std::vector<int> { MSG_LOGIN_FAILED, MSG_LOGIN_OK }));
}

TEST_F(Rooms, RoomListCreateAndTheChangeNotice)
{
    login(1, "ann");
    login(2, "ben");
    rooms.client_identified(3); // not logged in: hears nothing
    rooms.handle(1, 0, MSG_ROOM_CREATE, "Design");
    // The change notice goes to every logged-in client, the creator included.
    EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_ROOM_LIST_CHANGED });
    EXPECT_EQ(out.numbers(2), std::vector<int> { MSG_ROOM_LIST_CHANGED });
    EXPECT_TRUE(out.take(3).empty());
    // In order: a duplicate, a name with a colon, an empty name, a blank name, and 64 characters.
    for (std::string bad : std::vector<std::string> { "Design", "a:b", "", "   ", std::string(64, 'r') }) {
        rooms.handle(1, 0, MSG_ROOM_CREATE, bad);
        EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_CREATE_ROOM_FAILED }) << bad;
    }
    rooms.handle(2, 0, MSG_ROOM_LIST_REFRESH, "");
    // The list opens with FIRST for the first room and uses ADD for each further room, in creation
    // order.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_ROOM_LIST_FIRST, "Lobby" }, { 2, 0, MSG_ROOM_LIST_ADD, "Design" } }));
}

TEST_F(Rooms, FirstToJoinIsChairmanAndMembersCarryTheirFlags)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    // The body is the room number padded to four characters, a colon, then the name; the first
    // member is made chairman at once.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_ROOM_ENTERED, "   1:Lobby" }, { 1, 0, MSG_CHAIRMAN_APPROVED, "ann" } }));
    join(2, "Lobby");
    EXPECT_EQ(out.numbers(2), std::vector<int> { MSG_ROOM_ENTERED });
    // Existing members hear the name of the joiner, followed by an empty notice.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_MEMBER_JOINED, "ben" }, { 1, 0, MSG_MEMBERS_NOTICE_116, "" } }));
    rooms.handle(2, 0, MSG_MEMBER_LIST_REFRESH, "");
    // The chairman flag travels in the second field of that member's record.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, member_flag_chairman, MSG_MEMBER_LIST_FIRST, record("ann", 1) },
                                                { 2, 0, MSG_MEMBER_LIST_ADD, record("ben", 2) },
                                                { 2, 0, MSG_MEMBERS_NOTICE_780, "" } }));
    EXPECT_EQ(rooms.room_of(2), 1);
    EXPECT_EQ(out.where, (std::map<int, int> { { 1, 1 }, { 2, 1 } }));
}

TEST_F(ConfiguredRooms, JoinChecksTheRoomAndItsPassword)
{
    login(1, "ann");
    join(1, "Nowhere");
    join(1, "Board", "wrong");
    join(1, "Board");
    rooms.handle(1, 0, MSG_ROOM_JOIN, "no colon");
    // Refusals keep the ROOM_ENTERED number and put a negative code where the room number goes: -1
    // for an unknown room or a body with no colon, -2 for a wrong or missing password.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_ROOM_ENTERED, "  -1:Nowhere" },
                                                { 1, 0, MSG_ROOM_ENTERED, "  -2:Board" },
                                                { 1, 0, MSG_ROOM_ENTERED, "  -2:Board" },
                                                { 1, 0, MSG_ROOM_ENTERED, "  -1:" } }));
    EXPECT_EQ(rooms.room_of(1), -1);
    // A chairman password keeps the first member from becoming chairman.
    join(1, "Board", "secret");
    EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_ROOM_ENTERED });
    rooms.handle(1, 0, MSG_REQUEST_CHAIRMAN, "guess");
    rooms.handle(1, 0, MSG_REQUEST_CHAIRMAN, "boss");
    // The approval is followed by a MEMBER_STATE whose second field is ann's id and whose body is
    // "1".
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_CHAIRMAN_DENIED, "" }, { 1, 0, MSG_CHAIRMAN_APPROVED, "ann" },
                                                { 1, 1, MSG_MEMBER_STATE, "1" } }));
}

TEST_F(Rooms, RoomOperationsNeedARoomAndRolesNeedTheRole)
{
    login(1, "ann");
    login(2, "ben");
    // What a user asks out of every room is told; what a client sends by itself is not.
    for (int number : { MSG_MEMBER_LIST_REFRESH, MSG_ROOM_LEAVE, MSG_CHAT_TEXT, MSG_RAISE_HAND, MSG_MEETING_START })
        rooms.handle(1, 0, number, "x");
    const Sent no_room { 1, 0, MSG_SERVER_REFUSAL, refusal_not_in_room };
    // Five messages sent but only four refusals, and no traffic at all for ben.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { no_room, no_room, no_room, no_room }));
    EXPECT_TRUE(out.sent.empty());
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    // ben is no chairman.
    rooms.handle(2, 0, MSG_KICK_MEMBER, "ann");
    rooms.handle(2, 0, MSG_MEETING_START, "");
    rooms.handle(2, 0, MSG_MODE_CHAIRMAN, "");
    rooms.handle(2, 1, MSG_SET_PRESENTER, "");
    rooms.handle(2, 0, MSG_ROOM_OPTION_781, "");
    rooms.handle(2, 0, MSG_BOARD_NUMBER, "");
    EXPECT_TRUE(out.take(1).empty());
    // Each told to ben; the board push is no user's request.
    const Sent not_chairman { 2, 0, MSG_SERVER_REFUSAL, refusal_not_chairman };
    // Six messages from ben but five refusals; ann hears nothing of any of them.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { not_chairman, not_chairman, not_chairman, not_chairman, not_chairman }));
    rooms.handle(2, 0, MSG_ROOM_SET_PASSWORD, ":new");
    rooms.handle(2, 0, MSG_SET_CHAIRMAN_PASSWORD, ":new");
    // Password changes by a non-chairman fail with their own FAILED numbers, not with a server
    // refusal.
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_SET_ROOM_PASSWORD_FAILED, MSG_SET_CHAIRMAN_PASSWORD_FAILED }));
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(Rooms, ChairmanRemovesAMember)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    join(3, "Lobby");
    clear();
    rooms.handle(1, 0, MSG_KICK_MEMBER, "ann"); // not oneself
    rooms.handle(1, 0, MSG_KICK_MEMBER, "nobody");
    // Kicking oneself and kicking an unknown name give different refusal texts, and nobody else is
    // told.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_SERVER_REFUSAL, refusal_boost_self },
                                                { 1, 0, MSG_SERVER_REFUSAL, refusal_member_gone } }));
    EXPECT_TRUE(out.sent.empty());
    rooms.handle(1, 0, MSG_KICK_MEMBER, "ben");
    EXPECT_EQ(out.numbers(2), std::vector<int> { MSG_KICKED_OUT });
    // The remaining members hear MEMBER_LEFT followed by the empty notice, just as on an ordinary
    // leave.
    EXPECT_EQ(out.take(3), (std::vector<Sent> { { 3, 0, MSG_MEMBER_LEFT, "ben" }, { 3, 0, MSG_MEMBERS_NOTICE_116, "" } }));
    EXPECT_EQ(rooms.room_of(2), -1);
    clear();
    rooms.handle(2, 0, MSG_CHAT_TEXT, "still here?");
    // Once kicked, ben is in no room, so his chat reaches nobody.
    EXPECT_TRUE(out.take(1).empty());
}

TEST_F(Rooms, PasswordsAreSetByTheChairmanWithTheOldOne)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    clear();
    rooms.handle(1, 0, MSG_ROOM_SET_PASSWORD, "wrong:new");
    // The body is "old:new". The old room password starts out empty, so ":new" passes the check,
    // but 17 characters is too long.
    rooms.handle(1, 0, MSG_ROOM_SET_PASSWORD, ":" + std::string(17, 'p'));
    rooms.handle(1, 0, MSG_ROOM_SET_PASSWORD, ":open sesame");
    rooms.handle(1, 0, MSG_SET_CHAIRMAN_PASSWORD, ":boss");
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_SET_ROOM_PASSWORD_FAILED, MSG_SET_ROOM_PASSWORD_FAILED,
                                                  MSG_SET_ROOM_PASSWORD_OK, MSG_SET_CHAIRMAN_PASSWORD_OK }));
    join(2, "Lobby");
    // The first join gives no password and is refused with -2; the second gives the new one and
    // enters room 1.
    join(2, "Lobby", "open sesame");
    auto got = out.take(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].body, "  -2:Lobby");
    EXPECT_EQ(got[1].body, "   1:Lobby");
}

TEST_F(Rooms, MeetingStartsForTheRoomAndLateComersLearnTheTime)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    clear();
    rooms.handle(1, 0, MSG_MEETING_START, "");
    // The starter hears the start and an elapsed time of "0", taken from the injected clock.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_MEETING_STARTED, "" }, { 1, 0, MSG_MEETING_ELAPSED_TIME, "0" } }));
    now += 75;
    join(2, "Lobby");
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_ROOM_ENTERED, "   1:Lobby" }, { 2, 0, MSG_MEETING_STARTED, "" },
                                                { 2, 0, MSG_MEETING_ELAPSED_TIME, "75" } }));
    clear();
    // In chairman control mode only the chairman stops it; in free mode anyone.
    rooms.handle(1, 0, MSG_MODE_CHAIRMAN, "");
    rooms.handle(2, 0, MSG_MEETING_STOP, "");
    // ben first hears the mode change broadcast and then his refusal to stop.
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_MODE_CHAIRMAN, MSG_SERVER_REFUSAL }));
    rooms.handle(1, 0, MSG_MODE_FREE, "");
    rooms.handle(2, 0, MSG_MEETING_STOP, "");
    // In free mode ben's stop goes through, and ann hears both mode changes and the stop.
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_MODE_CHAIRMAN, MSG_MODE_FREE, MSG_MEETING_STOPPED }));
}

TEST_F(Rooms, HandsGoToTheSenderTheRoomAndTheMemberState)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    rooms.handle(2, 0, MSG_RAISE_HAND, "");
    // The sender gets its own button message, the others get HAND_RAISED, and every member gets
    // MEMBER_STATE with ben's id and flags "4".
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_HAND_BUTTON_422, "ben" }, { 2, 2, MSG_MEMBER_STATE, "4" } }));
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_HAND_RAISED, "ben" }, { 1, 2, MSG_MEMBER_STATE, "4" } }));
    rooms.handle(2, 0, MSG_LOWER_HAND, "");
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_HAND_BUTTON_423, MSG_MEMBER_STATE }));
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_HAND_LOWERED, MSG_MEMBER_STATE }));
}

TEST_F(Rooms, PresenterByRequestApplicationAndHandOver)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    join(3, "Lobby");
    clear();
    rooms.handle(2, 0, MSG_REQUEST_PRESENTER, "");
    // In free mode the request is granted outright; the asker hears its state before the approval,
    // the others the reverse.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 2, MSG_MEMBER_STATE, "2" }, { 2, 0, MSG_PRESENTER_APPROVED, "ben" } }));
    EXPECT_EQ(out.numbers(3), (std::vector<int> { MSG_BECOME_PRESENTER, MSG_MEMBER_STATE }));
    clear();
    rooms.handle(1, 0, MSG_MODE_CHAIRMAN, "");
    clear();
    // cy must apply now; the chairman hears it and accepts.
    rooms.handle(3, 0, MSG_REQUEST_PRESENTER, "");
    EXPECT_EQ(out.numbers(3), std::vector<int> { MSG_PRESENTER_DENIED });
    rooms.handle(3, 0, MSG_APPLY_PRESENTER, "");
    // The application reaches only the chairman, with the applicant's id in the second field.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 3, MSG_PRESENTER_APPLY, "cy" } }));
    rooms.handle(1, 3, MSG_PRESENTER_ACCEPT, "");
    // Accepting clears the old presenter before setting the new one, and each change comes with a
    // MEMBER_STATE for that member.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_PRESENTER_CLEAR, "ben" }, { 2, 2, MSG_MEMBER_STATE, "0" },
                                                { 2, 0, MSG_BECOME_PRESENTER, "cy" }, { 2, 3, MSG_MEMBER_STATE, "2" } }));
    EXPECT_EQ(out.take(3).back(), (Sent { 3, 0, MSG_PRESENTER_APPROVED, "cy" }));
    clear();
    rooms.handle(1, 2, MSG_PRESENTER_DENIED, "");
    // The chairman's denial names the chairman in its body.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_PRESENTER_DENIED, "ann" } }));
    // The chairman names and removes the presenter.
    rooms.handle(1, 2, MSG_SET_PRESENTER, "");
    EXPECT_EQ(out.take(2).back(), (Sent { 2, 0, MSG_PRESENTER_SET, "" }));
    clear();
    rooms.handle(1, 2, MSG_REMOVE_PRESENTER, "");
    EXPECT_EQ(out.take(2).front(), (Sent { 2, 0, MSG_PRESENTER_CLEAR, "ben" }));
    clear();
    rooms.handle(3, 0, MSG_GIVE_UP_PRESENTER, ""); // cy no longer is
    // cy's presentership ended when ben was set, so giving it up produces no message at all.
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(Rooms, TalkIsTakenInFreeModeAndGivenInChairmanControlMode)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    rooms.handle(2, 2, MSG_ALLOW_TALK, "");
    // In free mode a member may give talk to himself: he hears ALLOW_TALK, everyone hears the
    // talker change, and the flags become "8".
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_ALLOW_TALK, "" }, { 2, 0, MSG_TALKER_CHANGED, "ben" },
                                                { 2, 2, MSG_MEMBER_STATE, "8" } }));
    clear();
    rooms.handle(2, 0, MSG_TAKE_OVER_MIC, "");
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_TALKER_GAVE_UP, MSG_MEMBER_STATE }));
    clear();
    rooms.handle(1, 0, MSG_MODE_CHAIRMAN, "");
    clear();
    rooms.handle(2, 2, MSG_ALLOW_TALK, "");
    // In chairman control mode only the chairman may grant talk; ben's attempt is refused and
    // nobody else is told.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_SERVER_REFUSAL, refusal_talk_not_chairman } }));
    EXPECT_TRUE(out.sent.empty());
    rooms.handle(1, 2, MSG_ALLOW_TALK, "");
    EXPECT_EQ(out.take(2).front(), (Sent { 2, 0, MSG_ALLOW_TALK, "" }));
    clear();
    rooms.handle(1, 1, MSG_ALLOW_TALK, ""); // the chairman takes over: ben is stopped
    EXPECT_EQ(out.take(2).front(), (Sent { 2, 0, MSG_DISALLOW_TALK, "" }));
    clear();
    rooms.handle(1, 1, MSG_DISALLOW_TALK, "");
    // When the chairman disallows himself, he hears the disallow, then the talker giving up, then
    // his state.
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_DISALLOW_TALK, MSG_TALKER_GAVE_UP, MSG_MEMBER_STATE }));
    rooms.handle(2, 0, MSG_TALK_START, "");
    // ben's TALK_START is answered by a talker change and state before the TALK_START itself.
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_TALKER_GAVE_UP, MSG_MEMBER_STATE, MSG_TALK_START }));
}

TEST_F(Rooms, ChatIsEchoedWithItsWriterKeptAndPrivateLinesFindTheirMember)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    rooms.handle(3, 0, MSG_ROOM_CREATE, "Other");
    join(3, "Other");
    clear();
    // Opens with a NUL, so it must be built from std::string(1, '\0'); the bytes are treated as
    // opaque and must come back unchanged after the text.
    std::string style = std::string(1, '\0') + "\x40\x40\xe0\x0a\x01";
    rooms.handle(2, 0, MSG_CHAT_TEXT, "hello\r\n" + style);
    // An echo puts "writer: " in front of the text and keeps the style bytes after it; the sender
    // gets the echo too.
    Sent line { 0, 0, MSG_CHAT_TEXT, "ben: hello\r\n" + style };
    line.to = 1;
    EXPECT_EQ(out.take(1), std::vector<Sent> { line });
    line.to = 2;
    EXPECT_EQ(out.take(2), std::vector<Sent> { line });
    EXPECT_TRUE(out.take(3).empty());
    rooms.handle(1, 0, MSG_CHAT_TEXT, "second");
    clear();
    rooms.handle(2, 0, MSG_CHAT_RELOAD, "");
    // A reload replays the room's chat in order, FIRST then ADD, with the writers kept.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_CHAT_RELOAD_FIRST, "ben: hello\r\n" + style },
                                                { 2, 0, MSG_CHAT_RELOAD_ADD, "ann: second" } }));
    rooms.handle(1, 0, MSG_PRIVATE_CHAT_SEND, "ben:psst" + style);
    // "target:text" goes out as "sender:text" to the target only.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_PRIVATE_CHAT, "ann:psst" + style } }));
    rooms.handle(1, 0, MSG_PRIVATE_CHAT_SEND, "cy:across rooms");
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_SERVER_REFUSAL, refusal_member_gone },
                                                { 1, 0, MSG_MAIN_FRAME_NOTICE_128, "" } }));
    EXPECT_TRUE(out.take(3).empty());
    rooms.handle(1, 0, MSG_CHAT_TEXT, std::string(8173, 'x'));
    // 8173 bytes in is dropped without any answer.
    EXPECT_TRUE(out.sent.empty());
    // The longest line keeps its style and fits the receive buffer.
    rooms.handle(1, 0, MSG_CHAT_TEXT, std::string(8166, 'x') + style);
    auto echoed = out.take(1);
    ASSERT_EQ(echoed.size(), 1u);
    // 8172 bytes in, 6 of them style; the echo stays at 8172 bytes, so the text is shortened by
    // the 5-byte "ann: " prefix while the style stays at offset 8166.
    EXPECT_EQ(echoed[0].body.size(), 8172u);
    EXPECT_EQ(echoed[0].body.substr(8166), style);
}

TEST_F(Rooms, NothingCrossesRooms)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    rooms.handle(3, 0, MSG_ROOM_CREATE, "Other");
    join(3, "Other");
    clear();
    rooms.handle(1, 0, MSG_SHOW_POINTER, "");
    // Pointer shows go to the rest of the room, not back to the sender.
    EXPECT_TRUE(out.take(1).empty()); // not back to the sender
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_SHOW_POINTER, "" } }));
    rooms.handle(1, 3, MSG_PRIVATE_VOICE_REQUEST, "");
    rooms.handle(1, 3, MSG_SET_PRESENTER, "");
    rooms.handle(1, 3, MSG_ALLOW_TALK, "");
    rooms.handle(1, 0, MSG_KICK_MEMBER, "cy");
    // Each told to ann as a member no longer in her room, nothing to cy.
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_SERVER_REFUSAL, MSG_SERVER_REFUSAL, MSG_SERVER_REFUSAL,
                                                  MSG_SERVER_REFUSAL }));
    EXPECT_TRUE(out.sent.empty());
    rooms.handle(1, 2, MSG_PRIVATE_VOICE_REQUEST, "");
    // A private voice request reaches its target with the asker's id in the second field.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 1, MSG_PRIVATE_VOICE_REQUEST, "" } }));
    // The presenter's board pushes reach the room with their board index.
    rooms.handle(1, 0, MSG_REQUEST_PRESENTER, "");
    clear();
    rooms.handle(1, 4, MSG_BOARD_SELECT, "  10:  20");
    // Board pushes from the presenter keep their second field and body unchanged.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 4, MSG_BOARD_SELECT, "  10:  20" } }));
    EXPECT_TRUE(out.sent.empty());
}

// The rest room is the lobby beside the rooms: whoever is logged in is in it,
// also from inside a meeting room, and hears every line said there.
TEST_F(Rooms, RestRoomHoldsEveryoneLoggedInAlsoFromARoom)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(3, "Lobby");
    rooms.client_identified(4); // connected, not logged in
    clear();
    for (int asker : { 1, 3 }) {
        rooms.handle(asker, 0, MSG_REST_ROOM_REFRESH, "");
        // The same sorted list goes to cy, who is in Lobby, as to ann, who is in no room; client 4
        // is left out.
        EXPECT_EQ(out.take(asker), (std::vector<Sent> { { asker, 0, MSG_REST_ROOM_LIST_FIRST, "ann" },
                                                        { asker, 0, MSG_REST_ROOM_LIST_ADD, "ben" },
                                                        { asker, 0, MSG_REST_ROOM_LIST_ADD, "cy" } }))
            << asker;
    }
    struct Case {
        int from;
        const char* body;
        const char* line; // nullptr: refused
    };
    const Case cases[] = {
        { 1, "hi\r\n", "ann: hi\r\n" },
        { 3, "from a room\r\n", "cy: from a room\r\n" },
        { 1, nullptr, nullptr }, // 1001 bytes
    };
    for (const Case& c : cases) {
        // The third case sends 1001 bytes, which is refused.
        const std::string body = c.body ? c.body : std::string(1001, 'x');
        rooms.handle(c.from, 0, MSG_REST_ROOM_CHAT_SEND, body);
        for (int to : { 1, 2, 3 }) {
            if (c.line)
                EXPECT_EQ(out.take(to), (std::vector<Sent> { { to, 0, MSG_REST_ROOM_CHAT, c.line } })) << to;
            else
                EXPECT_TRUE(out.take(to).empty()) << to;
        }
        // Checked after every case, so any message left over would have gone to client 4.
        EXPECT_TRUE(out.sent.empty()) << "nobody who is not logged in hears it";
    }
}

TEST_F(Rooms, LeavingFreesRolesAndClosesCreatedRooms)
{
    login(1, "ann");
    login(2, "ben");
    rooms.handle(1, 0, MSG_ROOM_CREATE, "Design");
    join(1, "Design");
    join(2, "Design");
    clear();
    rooms.handle(1, 0, MSG_ROOM_LEAVE, "");
    // The leaver hears only LEAVE_ROOM_OK; the remaining member hears MEMBER_LEFT and the notice.
    EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_LEAVE_ROOM_OK });
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_MEMBER_LEFT, MSG_MEMBERS_NOTICE_116 }));
    rooms.handle(2, 0, MSG_REQUEST_CHAIRMAN, "");
    // ann's leave freed the chair, so ben's request is granted without a password.
    EXPECT_EQ(out.numbers(2), (std::vector<int> { MSG_CHAIRMAN_APPROVED, MSG_MEMBER_STATE }));
    rooms.client_gone(2);
    EXPECT_EQ(out.numbers(1), std::vector<int> { MSG_ROOM_LIST_CHANGED });
    // When the last member of a created room goes, it is closed and removed, and everyone logged
    // in is told the list changed.
    EXPECT_EQ(out.closed, std::vector<int> { 2 });
    EXPECT_TRUE(out.where.empty());
    rooms.handle(1, 0, MSG_ROOM_LIST_REFRESH, "");
    // Lobby comes from the config and stays, even with no members.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_ROOM_LIST_FIRST, "Lobby" } }));
    // A name is free again once its client is gone.
    login(3, "ben");
}

TEST_F(Rooms, ClientDroppedDuringASendLeavesAfterTheMessage)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    join(3, "Lobby");
    clear();
    out.rooms = &rooms;
    out.drop_on_send = 2;
    rooms.handle(1, 0, MSG_CHAT_TEXT, "hi");
    // cy gets the chat line before the news that ben left, so the drop takes effect after the
    // message in progress.
    EXPECT_EQ(out.take(3), (std::vector<Sent> { { 3, 0, MSG_CHAT_TEXT, "ann: hi" }, { 3, 0, MSG_MEMBER_LEFT, "ben" },
                                                { 3, 0, MSG_MEMBERS_NOTICE_116, "" } }));
    EXPECT_EQ(rooms.room_of(2), -1);
    // The dropped client's name is free again.
    login(4, "ben");
}

TEST_F(Rooms, MovingToAnotherRoomLeavesTheFirstQuietly)
{
    login(1, "ann");
    login(2, "ben");
    rooms.handle(1, 0, MSG_ROOM_CREATE, "Design");
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    join(2, "Design");
    // Design is empty, so ben becomes its chairman on entry.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_ROOM_ENTERED, "   2:Design" }, { 2, 0, MSG_CHAIRMAN_APPROVED, "ben" } }));
    // The old room hears the usual leave messages, with nothing extra about where ben went.
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_MEMBER_LEFT, MSG_MEMBERS_NOTICE_116 }));
}

TEST_F(ConfiguredRooms, RefusedEntryFromARoomLeavesThatRoomToo)
{
    // The client takes a refused 105 for "in no room"; the server agrees.
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    join(2, "Board", "wrong");
    // A -2 refusal from inside Lobby also takes ben out of Lobby.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_ROOM_ENTERED, "  -2:Board" } }));
    EXPECT_EQ(rooms.room_of(2), -1);
    EXPECT_EQ(out.numbers(1), (std::vector<int> { MSG_MEMBER_LEFT, MSG_MEMBERS_NOTICE_116 }));
    rooms.handle(1, 0, MSG_CHAT_TEXT, std::string("hi") + '\0' + "12345");
    // ann's chat, NUL included, no longer reaches ben.
    EXPECT_EQ(out.numbers(2), std::vector<int> {});
}

TEST_F(ConfiguredRooms, ServerListVersionsAndCompanyTexts)
{
    rooms.client_identified(1);
    rooms.handle(1, 0, MSG_SERVER_LIST_REQUEST, "");
    rooms.handle(1, 0, MSG_990, "");
    rooms.handle(1, 0, MSG_SERVER_VERSION_REQUEST, "");
    // The first server comes as SERVER_LIST, the later ones as SERVER_ADDRESS, and SAVE ends the
    // list; no login is needed for these.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_SERVER_LIST, "Second:127.0.0.1:9082" },
                                                { 1, 0, MSG_SERVER_ADDRESS, "Third:127.0.0.1:9083" },
                                                { 1, 0, MSG_SERVER_LIST_SAVE, "" },
                                                { 1, 0, MSG_NEW_VERSION, "   1:   9:   5" },
                                                { 1, 0, MSG_SERVER_VERSION, "       1:       9:       4" },
                                                { 1, 0, MSG_SERVER_VERSION_TEXT, "tamblo-server 1.9.4" } }));
    login(2, "ann");
    rooms.handle(2, 0, MSG_790, "");
    // The texts request needs a login and returns the company text, then the logo file name.
    EXPECT_EQ(out.take(2), (std::vector<Sent> { { 2, 0, MSG_SERVER_TEXT_792, "Kelo Inc" }, { 2, 0, MSG_COMPANY_LOGO, "logo.gif" } }));
}

TEST(ControlConfigFile, ReadsRoomsServersAndTexts)
{
    char path[] = "/tmp/tamblo-config-XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file; the descriptor is closed because the file
    // is written again by path.
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Each ofstream truncates the file, so each write replaces the previous text.
    auto write = [&](const std::string& text) { std::ofstream(path) << text; };
    // ';' starts a comment, keys sit under [section] headers, spaces around '=' are optional, and
    // [room] repeats once per room.
    write("; test server\n[general]\ngreeting = Hello there\nnewest_version = 2.0.1\ncompany_text=Kelo\n"
          "[room]\nname = Lobby\n[room]\nname=Board\npassword=pw\nchairman_password=boss\n"
          "[servers]\nserver = Far:127.0.0.9:9100\n");
    ControlConfig config;
    std::string error;
    ASSERT_TRUE(read_control_config(path, config, error)) << error;
    EXPECT_EQ(config.greeting, "Hello there");
    EXPECT_EQ(config.newest_version, (std::array<int, 3> { 2, 0, 1 }));
    ASSERT_EQ(config.rooms.size(), 2u);
    EXPECT_EQ(config.rooms[1].chairman_password, "boss");
    ASSERT_EQ(config.servers.size(), 1u);
    EXPECT_EQ(config.servers[0].port, 9100);

    const char* bad[] = {
        "[room]\nname=a:b\n", "[room]\npassword=x\n", "[room]\nname=A\n[room]\nname=A\n", "[general]\nnewest_version=1.9\n",
        "[servers]\nserver=NoPort:host\n", "[nowhere]\n", "greeting=outside\n", "[general]\nlogo_file=../x.gif\n",
        "[room]\nname=A\npassword=12345678901234567\n",
    };
    for (const char* text : bad) {
        write(text);
        EXPECT_FALSE(read_control_config(path, config, error)) << text;
        // Every failure must also fill in an error message.
        EXPECT_FALSE(error.empty());
    }
    ::unlink(path);
    // Once the file has been removed, reading it fails.
    EXPECT_FALSE(read_control_config(path, config, error));
    EXPECT_EQ(default_control_config().rooms.at(0).name, "Lobby");
}

TEST_F(Rooms, PrivateVoiceLinksOnceBothSidesSent85)
{
    login(1, "ann");
    login(2, "ben");
    login(3, "cy");
    join(1, "Lobby");
    join(2, "Lobby");
    join(3, "Lobby");
    rooms.handle(1, 2, MSG_PRIVATE_VOICE_REQUEST, "");
    rooms.handle(1, 2, MSG_PRIVATE_VOICE_85, "");
    rooms.handle(3, 2, MSG_PRIVATE_VOICE_85, "");
    // ann's request and 85 alone link nothing, and cy's 85 to ben is no answer to ann.
    EXPECT_TRUE(out.links.empty());
    rooms.handle(2, 1, MSG_PRIVATE_VOICE_85, "");  // ben answers ann
    // Each hears of the other, the asker first: each accepts only the link of the partner named to it.
    EXPECT_EQ(out.links, (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 1 } }));
    rooms.handle(2, 1, MSG_PRIVATE_VOICE_85, "");  // once per agreement
    // A repeated 85 after the agreement creates no second link.
    EXPECT_EQ(out.links.size(), 2u);
}

TEST_F(Rooms, AServerWithoutAListStillEndsItSoTheAskerStopsWaiting)
{
    rooms.client_identified(1);
    rooms.handle(1, 0, MSG_SERVER_LIST_REQUEST, "");
    // With no servers configured, the answer is the SAVE alone, which still ends the list.
    EXPECT_EQ(out.take(1), (std::vector<Sent> { { 1, 0, MSG_SERVER_LIST_SAVE, "" } }));
}

TEST_F(Rooms, LateJoinerGetsTheRoomsRecentChatWithinItsBounds)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    join(2, "Lobby");
    rooms.handle(1, 0, MSG_CHAT_TEXT, "early");
    clear();
    // Leaving and coming back brings the chat along.
    rooms.handle(2, 0, MSG_ROOM_LEAVE, "");
    join(2, "Lobby");
    std::vector<Sent> got = out.take(2);
    ASSERT_GE(got.size(), 2u);
    // Rejoining ends with a reload of the room's kept chat, starting with FIRST.
    EXPECT_EQ(got.back(), (Sent { 2, 0, MSG_CHAT_RELOAD_FIRST, "ann: early" }));

    // The kept chat stays within 200 lines and 64 KiB: the oldest lines go.
    for (int i = 0; i < 300; ++i)
        rooms.handle(1, 0, MSG_CHAT_TEXT, "line " + std::to_string(i));
    clear();
    rooms.handle(2, 0, MSG_CHAT_RELOAD, "");
    got = out.take(2);
    ASSERT_EQ(got.size(), control_chat_history_lines);
    EXPECT_EQ(got.front(), (Sent { 2, 0, MSG_CHAT_RELOAD_FIRST, "ann: line 100" }));
    EXPECT_EQ(got.back().body, "ann: line 299");
    for (int i = 0; i < 20; ++i)
        rooms.handle(1, 0, MSG_CHAT_TEXT, std::string(8000, 'a' + static_cast<char>(i)));
    clear();
    rooms.handle(2, 0, MSG_CHAT_RELOAD, "");
    got = out.take(2);
    size_t bytes = 0;
    for (const Sent& line : got)
        bytes += line.body.size();
    EXPECT_LE(bytes, control_chat_history_bytes);
    // Each kept line is 8005 bytes ("ann: " plus 8000), so as many whole lines remain as fit the
    // byte cap, and the newest is kept last.
    EXPECT_EQ(got.size(), control_chat_history_bytes / 8005);
    EXPECT_EQ(got.back().body, "ann: " + std::string(8000, 'a' + 19));
    EXPECT_EQ(got.front().number, MSG_CHAT_RELOAD_FIRST);
}

TEST_F(Rooms, EveryFlagChangeReachesTheWholeRoom)
{
    login(1, "ann");
    login(2, "ben");
    join(1, "Lobby");
    join(2, "Lobby");
    clear();
    // What one member heard of the flags; the rest is forgotten.
    auto states = [this](int to) {
        std::vector<std::pair<int, std::string>> out_states;
        for (const Sent& s : out.take(to))
            if (s.number == MSG_MEMBER_STATE)
                out_states.emplace_back(s.field2, s.body);
        clear();
        return out_states;
    };
    rooms.handle(2, 0, MSG_RAISE_HAND, "");
    EXPECT_EQ(states(1), (std::vector<std::pair<int, std::string>> { { 2, "4" } }));
    rooms.handle(1, 2, MSG_SET_PRESENTER, "");
    // The flags add up: the hand is 4 and presenter is 2, giving "6"; talk adds 8 for "14"; the
    // chairman's "1" added later gives "15".
    EXPECT_EQ(states(1), (std::vector<std::pair<int, std::string>> { { 2, "6" } }));
    rooms.handle(1, 2, MSG_ALLOW_TALK, "");
    EXPECT_EQ(states(2), (std::vector<std::pair<int, std::string>> { { 2, "14" } }));
    rooms.handle(1, 0, MSG_GIVE_UP_CHAIRMAN, "");
    // Giving up the chair leaves ann's flags at "0".
    EXPECT_EQ(states(2), (std::vector<std::pair<int, std::string>> { { 1, "0" } }));
    rooms.handle(2, 0, MSG_REQUEST_CHAIRMAN, "");
    EXPECT_EQ(states(1), (std::vector<std::pair<int, std::string>> { { 2, "15" } }));
    clear();
}
