#pragma once
// Questions another member's request puts to the user (a private voice
// chat, a clipboard to download, a presenter application) are modal: while
// one is open the window messages go on, and a member who sends the same
// request again and again would stack box on box. One question per kind and
// member stays open at a time; a repeat meanwhile is dropped with a log line.

#include <string>

enum class MemberQuestion { private_voice, clipboard_offer, presenter_application };

// Held while the question is open; false when the same question from the
// same member is open already (the repeat is then logged as dropped).
class OpenMemberQuestion {
public:
    OpenMemberQuestion(MemberQuestion kind, int customer_id);
    ~OpenMemberQuestion();
    OpenMemberQuestion(const OpenMemberQuestion&) = delete;
    OpenMemberQuestion& operator=(const OpenMemberQuestion&) = delete;
    explicit operator bool() const { return held_; }

private:
    MemberQuestion kind_;
    int customer_id_ = -1;
    bool held_ = false;
};
