#pragma once

#include <cstdint>

// What the DeviceNet decoder remembers of one node (MAC ID). The records form
// one process-wide list that only decoding fills, on the GUI thread (or the
// one thread of a test tool): there is no lock. Records are never freed while
// the program runs; the list holds at most 64 of them.
struct DeviceNetNode {
    static constexpr int kMacCount = 64;

    DeviceNetNode* next = nullptr;
    int32_t mac = 0;
    // Byte 3 of the last open-explicit-message request that this node (the
    // client) sent to each server, by the server's MAC ID; 0 until one is seen.
    int32_t openRequest[kMacCount] = {};
    // Allocation-choice byte of the last allocate-master/slave-connection-set
    // request that this node (the master) sent to each slave; 0 until seen.
    int32_t allocationChoice[kMacCount] = {};

    // The record of a MAC ID (0-63), created with zeroed tables at the head
    // of the list when there is none yet.
    static DeviceNetNode* find(int mac);
    static DeviceNetNode* first();

    // The program never calls this. Tests and the fuzz target use it to start
    // each case from an empty list.
    static void clearRegistry();
};
