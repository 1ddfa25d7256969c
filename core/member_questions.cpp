/*
 * Tracks open member questions as (kind, member) pairs in one locked set; a question object holds
 * its pair only when inserting it was new, and releases it when destroyed.
 */
#include "core/member_questions.h"

#include "core/dbg_log.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex& open_lock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::pair<int, int>>& open_questions()
{
    static std::set<std::pair<int, int>> open;
    return open;
}

const char* kind_name(MemberQuestion kind)
{
    switch (kind) {
    case MemberQuestion::private_voice: return "private voice request";
    case MemberQuestion::clipboard_offer: return "clipboard offer";
    case MemberQuestion::presenter_application: return "presenter application";
    }
    // Reached only for a value outside the enum's named members, such as one cast from an int.
    return "request";
}

} // namespace

OpenMemberQuestion::OpenMemberQuestion(MemberQuestion kind, int customer_id) : kind_(kind), customer_id_(customer_id)
{
    {
        std::lock_guard<std::mutex> hold(open_lock());
        held_ = open_questions().insert({ static_cast<int>(kind), customer_id }).second;
    }
    if (!held_)
        dbg_log("%s from %d while the same question is open: dropped.\n", kind_name(kind), customer_id);
}

OpenMemberQuestion::~OpenMemberQuestion()
{
    // A dropped repeat must not erase the pair that the open question still holds.
    if (!held_)
        return;
    std::lock_guard<std::mutex> hold(open_lock());
    open_questions().erase({ static_cast<int>(kind_), customer_id_ });
}
