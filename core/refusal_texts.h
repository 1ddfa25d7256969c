#pragma once
// The texts a server sends with a refusal (MSG_SERVER_REFUSAL on the main
// connection, MSG_FILE_UPLOAD_REFUSED on the file connection). They are
// English source texts: the client shows each in the user's language.

inline constexpr const char* refusal_not_chairman = "Only Chairman can do this.";
inline constexpr const char* refusal_not_in_room = "Please join a meeting room first.";
inline constexpr const char* refusal_talk_not_chairman = "Only Chairman can allow members to talk.";
inline constexpr const char* refusal_member_gone = "The member is not in the meeting room.";
inline constexpr const char* refusal_boost_self = "You can not boost yourself.";
inline constexpr const char* refusal_delete_not_owner =
    "Only the member who uploaded the file, or the Chairman, can delete it.";
inline constexpr const char* refusal_file_gone = "The file is no longer in the meeting room.";

inline constexpr const char* refusal_upload_too_large = "The server keeps no file larger than 20000000 bytes.";
inline constexpr const char* refusal_upload_quota = "The meeting room has no space left for this file.";
inline constexpr const char* refusal_upload_name_taken = "Another member's file in the meeting room has this name.";
inline constexpr const char* refusal_upload_not_kept = "The server could not keep the file.";
