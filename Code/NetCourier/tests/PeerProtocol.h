#pragma once
// Commands understood by the test stand-in for CloudGate (helpers/NetCourierPeer.cpp) beside
// the real ones it answers (0 success; 26 ends the process without a reply; any other id
// status 0 with 0x20001F39).
//
// Environment of the peer: VEMO_PEER_LISTEN_DELAY_MS (pause between taking the
// single-instance mutex and listening), VEMO_PEER_DIE_AT=n (the first instance ends without
// a reply on its n-th command). Each start appends "launch" to VEMO_ROOT/netcourier-peer.log.

namespace peer {

enum Command : int {
    kSilent = 1000,          // never answered; its sequence number is kept
    kLateThenList = 1001,    // first the kept command's late reply (3 records "late"), then
                             // this one's: the sequence number and 2 records "fresh"
    kList = 1002,            // arg n: the sequence number and n records "rec<i>"
    kFailNoCode = 1003,      // status 0, error 0
    kFailCode = 1004,        // arg code: status 0 with that code
    kTruncated = 1005,       // status 1, a vector announcing 5 records, holding 1
    kShortHeader = 1006,     // a frame holding only the word 1, no reply
    kNotifyAll = 1007,       // every notification kind (see NotifyAll in the peer), then success
    kNotifyOwnSeq = 1008,    // kind 159 with this command's sequence number and with 100, then
                             // the reply: the sequence number and 1 record "own"
    kEcho = 1009,            // arg x: x back
    kBadNotify = 1010,       // a truncated kind 2, then a complete kind 57, then success
    kNotifyBeforeAttach = 1011,  // one kind 2, then success
    kMap = 1012,             // a map of 2 records: "a" (title "A2" only) and "c" (title "C")
    kScript = 1013,          // args status, error, blob (count, bytes): the next other command
                             // is answered with that status and then the error (status 0) or
                             // the blob's bytes
    kLastRequest = 1014,     // the id and the bytes after the header (a blob) of the last
                             // command that was not one of these two
};

constexpr const char* kLaunchLog = "netcourier-peer.log";

}  // namespace peer
