// The node and connection registries that DeviceNet decoding fills: each
// registry event, the order effects (the registries change in the order in
// which frames are decoded), and repeated decoding of the same frame.
#include <memory>

#include "app/core/DecoderFactory.h"
#include "tests/decoding/DeviceNetTestSupport.h"

namespace {

using namespace dntest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Node 5 opens a connection to node 3 and closes it again.
const CanFrame kOpenRequest = dnFrame(0x785, {0x03, 0x4B, 0x00, 0x01});
const CanFrame kOpenResponse = dnFrame(0x743, {0x05, 0xCB, 0x00, 0x02, 0x04, 0x00});
const CanFrame kCloseRequest = dnFrame(0x785, {0x03, 0x4C, 0x04, 0x00});
const CanFrame kGetRequest = dnFrame(0x045, {0x03, 0x0E, 0x01, 0x01, 0x07});
const CanFrame kGetResponse = dnFrame(0x083, {0x05, 0x8E, 0x01, 0x00});

struct Step {
    CanFrame frame;
    std::string summary;
    int connections;  // records after the step
};

class DeviceNetRegistryTest : public DeviceNetFixture {
protected:
    // Decodes the frames in the given order, as list rows are drawn.
    void conversation(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(summary(steps[i].frame), steps[i].summary);
            EXPECT_EQ(connectionCount(), steps[i].connections);
        }
    }
};

TEST_F(DeviceNetRegistryTest, OpenRequestsRecordByteThreeInTheClientsNode) {
    const struct {
        const char* name;
        CanFrame frame;
        std::string summary;
        int client, server, value;
    } cases[] = {
        {"request 5 to 3", kOpenRequest, "Open Explicit Message request", 5, 3, 0x01},
        {"destination masked", dnFrame(0x7BF, {0xC1, 0x4B, 0x00, 0x36}),
         "Open Explicit Message request", 63, 1, 0x36},
        // The service byte's response bit decides, not the message ID.
        {"request sent with message ID 5", dnFrame(0x743, {0x05, 0x4B, 0x00, 0x21}),
         "Open Explicit Message request", 3, 5, 0x21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(c.frame), c.summary);
        EXPECT_EQ(DeviceNetNode::find(c.client)->openRequest[c.server], c.value);
        EXPECT_EQ(connectionCount(), 0);
    }
    // A later request for the same pair replaces the byte.
    summary(dnFrame(0x785, {0x03, 0x4B, 0x00, 0x13}));
    EXPECT_EQ(DeviceNetNode::find(5)->openRequest[3], 0x13);
}

TEST_F(DeviceNetRegistryTest, OpenResponsesCreateConnectionsByGroupSelect) {
    constexpr int none = ExplicitConnection::kNoIdentifier;
    const struct {
        const char* name;
        int requestByte3;  // -1: no request decoded
        std::vector<uint8_t> response;
        int requestId, responseId, instance;
        bool class16, instance16;
        std::string printed;
    } cases[] = {
        {"group select 0",
         0x01,
         {0x05, 0xCB, 0x00, 0x02, 0x04, 0x00},
         0x045,
         0x083,
         4,
         false,
         false,
         ""},
        {"group select 1",
         0x13,
         {0x05, 0xCB, 0x01, 0x52, 0x34, 0x12},
         0x41D,
         0x41A,
         0x1234,
         false,
         true,
         ""},
        {"group select 3",
         0x32,
         {0x05, 0xCB, 0x02, 0x04, 0x01, 0x00},
         0x685,
         0x703,
         1,
         true,
         true,
         ""},
        {"no request seen: group select 0",
         -1,
         {0x05, 0xCB, 0x03, 0x07, 0x09, 0x00},
         0x005,
         0x1C3,
         9,
         true,
         false,
         ""},
        {"body format from the low two bits",
         0x01,
         {0x05, 0xCB, 0xFE, 0x0F, 0x00, 0x00},
         0x045,
         0x3C3,
         0,
         true,
         true,
         ""},
        {"group select 2",
         0x21,
         {0x05, 0xCB, 0x00, 0x02, 0x04, 0x00},
         none,
         none,
         4,
         false,
         false,
         " - ERROR: Can't parse group number 2\n"},
        {"group select 15",
         0xF0,
         {0x05, 0xCB, 0x01, 0x02, 0x04, 0x00},
         none,
         none,
         4,
         false,
         true,
         " - ERROR: Can't parse group number 15\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (c.requestByte3 >= 0)
            summary(dnFrame(0x785, {0x03, 0x4B, 0x00, uint8_t(c.requestByte3)}));
        CaptureStdout();
        const std::string text = summary(dnFrame(0x743, c.response));
        EXPECT_EQ(GetCapturedStdout(), c.printed);
        EXPECT_EQ(text, "Open Explicit Message response");
        ASSERT_EQ(connectionCount(), 1);
        const ExplicitConnection* r = ExplicitConnection::first();
        EXPECT_EQ(r->requestId, c.requestId);
        EXPECT_EQ(r->responseId, c.responseId);
        EXPECT_EQ(r->clientMac, 5);
        EXPECT_EQ(r->serverMac, 3);
        EXPECT_EQ(r->instance, c.instance);
        EXPECT_EQ(r->class16, c.class16);
        EXPECT_EQ(r->instance16, c.instance16);
    }
}

TEST_F(DeviceNetRegistryTest, ConnectionLifeOfTheExampleExchange) {
    conversation({
        {kGetRequest, "Type 1 DeviceNet message, 1", 0},
        {kOpenRequest, "Open Explicit Message request", 0},
        {kOpenResponse, "Open Explicit Message response", 1},
        {kGetRequest, "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 1},
        {kGetResponse, "EXP 5<-3: Value: 0x0001 (1)", 1},
        {dnFrame(0x785, {0x03, 0xCC, 0x04, 0x00}), "Close Explicit Message response", 1},
        {dnFrame(0x785, {0x03, 0x4C, 0x05, 0x00}), "Close Explicit Message request", 1},
        {dnFrame(0x783, {0x05, 0x4C, 0x04, 0x00}), "Close Explicit Message request", 1},
        {kCloseRequest, "Close Explicit Message request", 0},
        {kGetRequest, "Type 1 DeviceNet message, 1", 0},
        {kGetResponse, "Type 1 DeviceNet message, 2", 0},
    });
}

TEST_F(DeviceNetRegistryTest, DecodeOrderNotCaptureOrderDecides) {
    // Captured: a request on the connection, then the open exchange. The list
    // draws the later rows first (say, scrolled to the end): the earlier frame
    // is then an explicit message; drawn first it was a group 1 message.
    const std::vector<CanFrame> captured{kGetRequest, kOpenRequest, kOpenResponse};
    EXPECT_EQ(summary(captured[0]), "Type 1 DeviceNet message, 1");
    summary(captured[1]);
    summary(captured[2]);
    EXPECT_EQ(summary(captured[0]), "EXP 5->3: Get class Identity object, obj: 1, attrib: 7");
}

TEST_F(DeviceNetRegistryTest, ResponseDecodedBeforeItsRequestGetsOtherIdentifiers) {
    conversation({
        {kOpenResponse, "Open Explicit Message response", 1},  // no request seen: 0x005, 0x083
        {kOpenRequest, "Open Explicit Message request", 1},
        {kGetRequest, "Type 1 DeviceNet message, 1", 1},
        {kGetResponse, "EXP 5<-3: Value: 0x0001 (1)", 1},
        {kOpenResponse, "Open Explicit Message response", 2},  // now 0x045, 0x083
        {kGetRequest, "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 2},
        // The close takes the newest record of client 5, server 3, instance 4.
        {kCloseRequest, "Close Explicit Message request", 1},
        {kGetRequest, "Type 1 DeviceNet message, 1", 1},
        {dnFrame(0x005, {0x03, 0x0E, 0x01, 0x01, 0x07}),
         "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 1},
    });
}

TEST_F(DeviceNetRegistryTest, AConnectionClaimsFramesOfAnyGroup) {
    // Group select 3 with source message ID 6: the client's requests use
    // identifier 0x785, its own unconnected request identifier. From then on
    // its close request is an explicit message and closes nothing.
    conversation({
        {dnFrame(0x785, {0x03, 0x4B, 0x00, 0x36}), "Open Explicit Message request", 0},
        {dnFrame(0x743, {0x05, 0xCB, 0x00, 0x04, 0x04, 0x00}), "Open Explicit Message response", 1},
        {kCloseRequest, "EXP 5->3: ", 1},
        {dnFrame(0x703, {0x05, 0x8E, 0x07}), "EXP 5<-3: Value: 0x07 (7)", 1},
    });
}

TEST_F(DeviceNetRegistryTest, NewestRecordFirstAndRepeatedOpenMovesToTheHead) {
    // Clients 5 and 6 both talk to server 3, whose answers both use 0x083.
    const CanFrame openFrom6 = dnFrame(0x786, {0x03, 0x4B, 0x00, 0x01});
    const CanFrame answerTo6 = dnFrame(0x743, {0x06, 0xCB, 0x00, 0x02, 0x04, 0x00});
    conversation({
        {kOpenRequest, "Open Explicit Message request", 0},
        {kOpenResponse, "Open Explicit Message response", 1},
        {openFrom6, "Open Explicit Message request", 1},
        {answerTo6, "Open Explicit Message response", 2},
        {kGetResponse, "EXP 6<-3: Value: 0x0001 (1)", 2},
        {kOpenResponse, "Open Explicit Message response", 2},  // the same record again
        {kGetResponse, "EXP 5<-3: Value: 0x0001 (1)", 2},
    });
}

TEST_F(DeviceNetRegistryTest, RepeatedDecodingAddsNoRecord) {
    summary(kOpenRequest);
    summary(kOpenResponse);
    ExplicitConnection* record = ExplicitConnection::first();
    summary(kGetRequest);
    ASSERT_EQ(record->lastAttribute, 7);
    // Every repaint and every selection decodes the response again.
    for (int i = 0; i < 5; ++i) {
        summary(kOpenResponse);
        detail(kOpenResponse);
    }
    EXPECT_EQ(connectionCount(), 1);
    EXPECT_EQ(ExplicitConnection::first(), record);
    EXPECT_EQ(record->lastClass, 1);
    EXPECT_EQ(record->lastInstance, 1);
    EXPECT_EQ(record->lastAttribute, 7);

    // The predefined set, allocated over that connection, likewise.
    const CanFrame allocate = dnFrame(0x045, {0x03, 0x4B, 0x03, 0x01, 0x01, 0x05});
    const CanFrame allocated = dnFrame(0x083, {0x05, 0xCB, 0x00});
    summary(allocate);
    for (int i = 0; i < 5; ++i) {
        summary(allocated);
        detail(allocated);
    }
    EXPECT_EQ(connectionCount(), 2);

    // Each decode of an unplaceable group select prints its line again, but
    // the record is there once.
    summary(dnFrame(0x786, {0x04, 0x4B, 0x00, 0x21}));
    CaptureStdout();
    summary(dnFrame(0x744, {0x06, 0xCB, 0x00, 0x02, 0x04, 0x00}));
    detail(dnFrame(0x744, {0x06, 0xCB, 0x00, 0x02, 0x04, 0x00}));
    EXPECT_EQ(GetCapturedStdout(),
              " - ERROR: Can't parse group number 2\n - ERROR: Can't parse group number 2\n");
    EXPECT_EQ(connectionCount(), 3);

    // A response that differs in anything (here the instance) is a new record.
    summary(dnFrame(0x743, {0x05, 0xCB, 0x00, 0x02, 0x05, 0x00}));
    EXPECT_EQ(connectionCount(), 4);
}

TEST_F(DeviceNetRegistryTest, RepeatedDecodingSettlesWhenAMovedRecordClaimsTheFrame) {
    // The one way a second decode of the same frame can add a record: the
    // first decode moves an existing predefined set to the head, and that set
    // also carries the frame, with the roles of the two nodes swapped. The
    // third and later decodes add nothing.
    const CanFrame openResponse = dnFrame(0x743, {0x05, 0xCB, 0x00, 0x24, 0x04, 0x00});
    const CanFrame allocated = dnFrame(0x41C, {0x05, 0xCB, 0x00});
    conversation({
        {dnFrame(0x785, {0x03, 0x4B, 0x00, 0x10}), "Open Explicit Message request", 0},
        {openResponse, "Open Explicit Message response", 1},  // 0x41A / 0x41C
        {dnFrame(0x41A, {0x03, 0x4B, 0x03, 0x01, 0x01, 0x05}),
         "EXP 5->3: Allocate Master/Slave connection set request", 1},
        {allocated, "EXP 5<-3: Allocate Master/Slave connection set response", 2},  // 0x41C / 0x41B
        {dnFrame(0x41C, {0x03, 0x0E, 0x03, 0x01, 0x01}),
         "EXP 5->3: Get class DeviceNet object, obj: 1, attrib: 1", 2},
        {dnFrame(0x41B, {0x05, 0x4B, 0x03, 0x01, 0x01, 0x03}),
         "EXP 3->5: Allocate Master/Slave connection set request", 2},
        {openResponse, "Open Explicit Message response", 2},  // back at the head
        {allocated, "EXP 5<-3: Allocate Master/Slave connection set response", 2},
        {allocated, "EXP 3<-5: Allocate Master/Slave connection set response", 3},
        {allocated, "EXP 3<-5: Allocate Master/Slave connection set response", 3},
        {allocated, "EXP 3<-5: Allocate Master/Slave connection set response", 3},
    });
}

TEST_F(DeviceNetRegistryTest, ClosingThePredefinedSetByItsInstance) {
    summary(kOpenRequest);
    summary(kOpenResponse);
    summary(dnFrame(0x045, {0x03, 0x4B, 0x03, 0x01, 0x03, 0x05}));
    summary(dnFrame(0x083, {0x05, 0xCB, 0x00}));
    ASSERT_EQ(connectionCount(), 2);
    conversation({
        {dnFrame(0x41C, {0x03, 0x17, 0x03, 0x01}), "EXP 5->3: No Op service", 2},
        {dnFrame(0x785, {0x03, 0x4C, 0x01, 0x00}), "Close Explicit Message request", 1},
        {dnFrame(0x41C, {0x03, 0x17, 0x03, 0x01}), "Type 2 DeviceNet message, 4", 1},
        {kGetRequest, "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 1},
    });
}

TEST_F(DeviceNetRegistryTest, AFragmentedCloseShownInDetailClosesNothing) {
    summary(kOpenRequest);
    summary(kOpenResponse);
    const CanFrame fragmentedClose = dnFrame(0x785, {0x83, 0x4C, 0x04, 0x00});
    detail(fragmentedClose);
    EXPECT_EQ(connectionCount(), 1);
    EXPECT_EQ(summary(fragmentedClose), "Close Explicit Message request");
    EXPECT_EQ(connectionCount(), 0);
}

TEST_F(DeviceNetRegistryTest, RegistriesOutliveTheDecoder) {
    {
        auto decoder = makeDecoder(3, nullptr);
        ASSERT_NE(dynamic_cast<DeviceNetParser*>(decoder.get()), nullptr);
        CanFrame request = kOpenRequest;
        CanFrame response = kOpenResponse;
        decoder->summary(request);
        decoder->summary(response);
        decoder->reset();
        decoder->storeCleared();
    }
    auto next = makeDecoder(3, nullptr);
    CanFrame get = kGetRequest;
    EXPECT_EQ(next->summary(get), "EXP 5->3: Get class Identity object, obj: 1, attrib: 7");
}

TEST_F(DeviceNetRegistryTest, NodeRecordsAreFoundOrCreatedAtTheHead) {
    DeviceNetNode* five = DeviceNetNode::find(5);
    DeviceNetNode* three = DeviceNetNode::find(3);
    EXPECT_EQ(DeviceNetNode::first(), three);
    EXPECT_EQ(three->next, five);
    EXPECT_EQ(DeviceNetNode::find(5), five);
    EXPECT_EQ(five->mac, 5);
    for (int i = 0; i < DeviceNetNode::kMacCount; ++i) {
        EXPECT_EQ(five->openRequest[i], 0);
        EXPECT_EQ(five->allocationChoice[i], 0);
    }
    for (int mac = 0; mac < 200; ++mac) DeviceNetNode::find(mac);
    int count = 0;
    for (DeviceNetNode* n = DeviceNetNode::first(); n; n = n->next) ++count;
    EXPECT_EQ(count, 64);
}

}  // namespace
