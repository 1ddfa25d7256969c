/*
 * Wires the voice subsystem into the program. install_voice_parts registers the sound-queue,
 * speaker-volume and talk-stop steps with the global state, a session-end step, and the peer talk
 * and partner callbacks. It also registers handlers for each talk message number and for talk
 * start, talk stop and peer open. start_voice_threads starts the sound master thread and the peer
 * threads.
 */
#include "media/voice_parts.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/peer_links.h"
#include "core/receive_dispatch.h"
#include "core/session_end.h"
#include "media/play_sound.h"
#include "media/record_sound.h"
#include "media/sound_queue.h"
#include "media/voice_receive.h"
#include "media/voice_state.h"

void install_voice_parts()
{
    GlobalStateSteps& steps = global_state_steps();
    steps.init_sound_queue = [] { init_sound_queue(); };
    steps.read_speaker_volume = [] { read_speaker_volume(); };
    steps.stop_talking = [] { on_talk_stop(); };
    // Talk and the microphone belong to the room: no voice of an ended stay
    // goes out, and the talk button is free again.
    add_session_end_step("talk", [](SessionEndScope) {
        // With private chat off, the partner source below reports -1, so no partner carries over
        // from the ended stay.
        g_private_voice_chat = 0;
        g_private_voice_partner_id = -1;
        if (g_talk_active)
            on_talk_stop();
    });
    set_peer_talk_handler([](const WireHead& head, const char* body, int length) {
        dispatch_talk_message(head.number, body, length, head.address);
    });
    // Gives the partner id only while private chat is on, -1 otherwise.
    set_peer_partner_source([] { return g_private_voice_chat != 0 ? g_private_voice_partner_id.load() : -1; });
    for (int number : { MSG_TALK_DATA, MSG_TALK_LPC10, MSG_TALK_LPC10_B, MSG_TALK_Z, MSG_TALK_Z_B, MSG_TALK_SILENCE,
                        MSG_TALK_SILENCE_B, MSG_TALK_DCT_Z, MSG_TALK_DCT_Z_B })
        set_voice_handler(number, [number](const char* body, int length, int field2) {
            dispatch_talk_message(number, body, length, field2);
        });
    set_main_handler(MSG_TALK_START, [](const char*, int, int) { on_talk_start(); });
    set_main_handler(MSG_TALK_STOP, [](const char*, int, int) { on_talk_stop(); });
    set_main_handler(MSG_PEER_OPEN, [](const char* body, int length, int field2) { peer_connect(field2, body, length); });
}

int start_voice_threads()
{
    int rc = 0;
    // Both starts are tried even when the first fails, and either failure makes the result -1.
    if (!start_sound_master_thread())
        rc = -1;
    if (start_peer_threads() != 0)
        rc = -1;
    if (rc != 0)
        dbg_log("thread start failed in start_voice_threads.\n");
    return rc;
}
