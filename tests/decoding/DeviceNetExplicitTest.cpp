// Explicit messages on a registered connection: header, fragmentation
// protocol, service byte, class/instance/attribute fields of each width,
// attribute values, error responses and the allocation of the predefined
// master/slave set. Expected texts are worked out by hand.
#include <initializer_list>
#include <memory>

#include "tests/decoding/DeviceNetTestSupport.h"

namespace {

using namespace dntest;

// Checks how the DeviceNet decoder handles explicit messages on a connection record that the
// fixture registers, comparing summary text, flags and per-byte detail Lines. Expected detail
// output is assembled from shared Line vectors that join concatenates in byte order: the
// identifier line, then the header byte, the service byte, and the path or value fields. Table
// cases go through check(), which rebuilds the connection before a detail decode and again before
// a summary-only decode, so both decodes must agree. Other tests feed a sequence of frames to one
// connection to observe the state the decoder keeps: the last request path in the connection, the
// allocation choice on the client's node, and the new connection record an allocation response
// creates.
std::vector<Line> join(std::initializer_list<std::vector<Line>> parts) {
    std::vector<Line> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Client 5 sends on 0x045, server 3 answers on 0x083.
const std::vector<Line> kFrom5 = {{{-1, 1, 0, "Explicit message from 5 to 3"}}};
// Each entry is {byte offset, byte count, level, text}. Offset -1 marks the identifier line that
// comes before byte 0. Level is 1 on lines of cases flagged FLAG_WARNING and 2 on FLAG_ERROR ones.
const std::vector<Line> kFrom3 = {{{-1, 1, 0, "Explicit message from 3 to 5"}}};
// Header byte layout: bit 7 is the fragment bit, bit 6 the transaction ID and the low six bits the
// MAC of the other end. Requests from 5 therefore carry 3, and responses from 3 carry 5.
const std::vector<Line> kHeader03 = {
    {{0, 1, 0, "Explicit message header byte: 0x03 (00000011)"},
     {0, 1, 0, "Frag bit (0xxxxxxx), this is not a fragmented message"},
     {0, 1, 0, "Transaction ID field: (x0xxxxxx)"},
     {0, 1, 0, "MAC ID 3 (xx000011)"}}};
const std::vector<Line> kHeader05 = {
    {{0, 1, 0, "Explicit message header byte: 0x05 (00000101)"},
     {0, 1, 0, "Frag bit (0xxxxxxx), this is not a fragmented message"},
     {0, 1, 0, "Transaction ID field: (x0xxxxxx)"},
     {0, 1, 0, "MAC ID 5 (xx000101)"}}};
// Same as kHeader03 with the fragment bit set, 0x80 | 3 = 0x83; only the fragmented frames use it.
const std::vector<Line> kHeader83 = {
    {{0, 1, 0, "Explicit message header byte: 0x83 (10000011)"},
     {0, 1, 0, "Frag bit (1xxxxxxx), this is part of a fragmented message"},
     {0, 1, 0, "Transaction ID field: (x0xxxxxx)"},
     {0, 1, 0, "MAC ID 3 (xx000011)"}}};
const std::vector<Line> kHeader85 = {
    {{0, 1, 0, "Explicit message header byte: 0x85 (10000101)"},
     {0, 1, 0, "Frag bit (1xxxxxxx), this is part of a fragmented message"},
     {0, 1, 0, "Transaction ID field: (x0xxxxxx)"},
     {0, 1, 0, "MAC ID 5 (xx000101)"}}};

// Builds the single Line for byte 1. Bit 7 is request/response and the low seven bits are the
// service code, so 0x8E is a response with code 14 and 0x0E the matching request.
std::vector<Line> service(const char* field, bool response, const char* code) {
    return {{{1, 1, 0, field},
             {1, 1, 0,
              response ? "R/R field (1xxxxxxx) - This is a response message"
                       : "R/R field (0xxxxxxx) - This is a request message"},
             {1, 1, 0, code}}};
}
const std::vector<Line> kGetRequest = service("Service field 0x0e (00001110)", false,
                                              "Service code 14 (x0001110) - Get Attribute Single");
const std::vector<Line> kGetResponse = service("Service field 0x8e (10001110)", true,
                                               "Service code 14 (x0001110) - Get Attribute Single");
const std::vector<Line> kSetRequest = service("Service field 0x10 (00010000)", false,
                                              "Service code 16 (x0010000) - Set Attribute Single");
// Body format 0 path: an 8-bit class at byte 2 and an 8-bit instance at byte 3, each on its own
// Line.
const std::vector<Line> kIdentity11 = {{{2, 1, 0, "Class 0x0001 (Identity object)"}},
                                       {{3, 1, 0, "Instance 0x0001"}}};

// bodyFormat selects the path field widths, as the cases below show: 0 is an 8-bit class and
// instance, 1 an 8-bit class and a 16-bit instance, 2 a 16-bit class and instance, and 3 a 16-bit
// class and an 8-bit instance.
struct Case {
    const char* name;
    int bodyFormat;
    CanFrame frame;
    std::string summary;
    uint32_t flags;
    std::vector<Line> lines;
};

class DeviceNetExplicitTest : public DeviceNetFixture {
protected:
    // Ownership of the record passes to ExplicitConnection::link. The returned pointer lets a test
    // read the fields the decoder writes later. Identifier 0x045 is group 1 message 1 (0x045 >> 6)
    // from MAC 5, and 0x083 is message 2 from MAC 3. The widths come from setBodyFormat rather
    // than being set directly.
    ExplicitConnection* connect(int bodyFormat) {
        auto c = std::make_unique<ExplicitConnection>();
        c->requestId = 0x045;
        c->responseId = 0x083;
        c->clientMac = 5;
        c->serverMac = 3;
        c->instance = 4;
        c->setBodyFormat(bodyFormat);
        return ExplicitConnection::link(std::move(c));
    }
    // For each case, the result is compared from a detail decode and then from a summary decode,
    // each on a freshly built connection.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            clear();
            connect(c.bodyFormat);
            const Decoded d = detail(c.frame);
            EXPECT_EQ(d.summary, c.summary);
            EXPECT_EQ(d.flags, c.flags);
            EXPECT_EQ(d.lines, c.lines);
            // A summary decode alone gives the same text and flags.
            clear();
            // Rebuilt because the detail decode may already have written lastClass and the other
            // path fields into the record, or added records on an allocation response. This way
            // the summary decode starts from the same state as the detail decode.
            connect(c.bodyFormat);
            // Starts at 0 so that a decode that raises no flag compares equal to the case's 0.
            uint32_t flags = 0;
            EXPECT_EQ(summary(c.frame, &flags), c.summary);
            EXPECT_EQ(flags, c.flags);
        }
    }
};

// Path fields follow the service byte and are little-endian when 16-bit. With body format 1, bytes
// 0F 03 01 05 give class 15, instance 0x0103 = 259 and attribute 5. Bytes missing from a short
// frame read as zero, so a two-byte Get shows class 0 (Unknown) with instance and attribute 0.
TEST_F(DeviceNetExplicitTest, GetAndSetAttributeSingle) {
    // A response value's width follows its byte count. One byte prints as two hex digits. Two or
    // three bytes give a 16-bit value from the first two (34 12 99 reads 0x1234). Four or more
    // give a 32-bit value from the first four, with a signed decimal, so FF FF FF FF reads -1. The
    // value line spans every remaining byte. In the length-12 case the value starts at byte 7 and
    // spans 12 - 7 = 5 bytes, so AA 00 00 00 reads 0x000000aa.
    check({
        {"get request, 8-bit fields", 0, dnFrame(0x045, {0x03, 0x0E, 0x01, 0x01, 0x07}),
         "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 0,
         join({kFrom5, kHeader03, kGetRequest, kIdentity11, {{{4, 1, 0, "Attrib 0x07"}}}})},
        {"get request, 16-bit class and instance", 2,
         dnFrame(0x045, {0x03, 0x0E, 0x01, 0x00, 0x01, 0x00, 0x07}),
         "EXP 5->3: Get class Identity object, obj: 1, attrib: 7", 0,
         join({kFrom5,
               kHeader03,
               kGetRequest,
               {{{2, 2, 0, "Class 0x0001 (Identity object)"}},
                {{4, 2, 0, "Instance 0x0001"}},
                {{6, 1, 0, "Attrib 0x07"}}}})},
        {"get request, 8-bit class, 16-bit instance", 1,
         dnFrame(0x045, {0x03, 0x0E, 0x0F, 0x03, 0x01, 0x05}),
         "EXP 5->3: Get class Parameter object, obj: 259, attrib: 5", 0,
         join({kFrom5,
               kHeader03,
               kGetRequest,
               {{{2, 1, 0, "Class 0x000f (Parameter object)"}},
                {{3, 2, 0, "Instance 0x0103"}},
                {{5, 1, 0, "Attrib 0x05"}}}})},
        {"get request, 16-bit class, 8-bit instance", 3,
         dnFrame(0x045, {0x03, 0x0E, 0x64, 0x00, 0x02, 0x09}),
         "EXP 5->3: Get class Quelta Error log, obj: 2, attrib: 9", 0,
         join({kFrom5,
               kHeader03,
               kGetRequest,
               {{{2, 2, 0, "Class 0x0064 (Quelta Error log)"}},
                {{4, 1, 0, "Instance 0x0002"}},
                {{5, 1, 0, "Attrib 0x09"}}}})},
        {"get request cut short: fields read as stored", 0, dnFrame(0x045, {0x03, 0x0E}),
         "EXP 5->3: Get class Unknown, obj: 0, attrib: 0", 0,
         join({kFrom5,
               kHeader03,
               kGetRequest,
               {{{2, 1, 0, "Class 0x0000 (Unknown)"}},
                {{3, 1, 0, "Instance 0x0000"}},
                {{4, 1, 0, "Attrib 0x00"}}}})},
        {"get response, two value bytes", 0, dnFrame(0x083, {0x05, 0x8E, 0x01, 0x00}),
         "EXP 5<-3: Value: 0x0001 (1)", 0,
         join({kFrom3, kHeader05, kGetResponse, {{{2, 2, 0, "Value: 0x0001 (1)"}}}})},
        {"get response, no value", 0, dnFrame(0x083, {0x05, 0x8E}), "EXP 5<-3: Value: ", 0,
         join({kFrom3, kHeader05, kGetResponse})},
        {"get response, one value byte", 0, dnFrame(0x083, {0x05, 0x8E, 0x2A}),
         "EXP 5<-3: Value: 0x2a (42)", 0,
         join({kFrom3, kHeader05, kGetResponse, {{{2, 1, 0, "Value: 0x2a (42)"}}}})},
        {"get response, three value bytes", 0, dnFrame(0x083, {0x05, 0x8E, 0x34, 0x12, 0x99}),
         "EXP 5<-3: Value: 0x1234 (4660)", 0,
         join({kFrom3, kHeader05, kGetResponse, {{{2, 3, 0, "Value: 0x1234 (4660)"}}}})},
        {"get response, four value bytes, signed decimal", 0,
         dnFrame(0x083, {0x05, 0x8E, 0xFF, 0xFF, 0xFF, 0xFF}), "EXP 5<-3: Value: 0xffffffff (-1)",
         0, join({kFrom3, kHeader05, kGetResponse, {{{2, 4, 0, "Value: 0xffffffff (-1)"}}}})},
        {"get response, six value bytes", 0,
         dnFrame(0x083, {0x05, 0x8E, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB}),
         "EXP 5<-3: Value: 0x12345678 (305419896)", 0,
         join({kFrom3, kHeader05, kGetResponse, {{{2, 6, 0, "Value: 0x12345678 (305419896)"}}}})},
        {"set request", 0, dnFrame(0x045, {0x03, 0x10, 0x01, 0x01, 0x07, 0x2C, 0x01}),
         "EXP 5->3: Set class Identity object, obj: 1, attrib: 7 to 0x012c (300)", 0,
         join({kFrom5,
               kHeader03,
               kSetRequest,
               kIdentity11,
               {{{4, 1, 0, "Attrib 0x07"}}, {{5, 2, 0, "Value: 0x012c (300)"}}}})},
        {"set request without a value", 0, dnFrame(0x045, {0x03, 0x10, 0x01, 0x01, 0x07}),
         "EXP 5->3: Set class Identity object, obj: 1, attrib: 7 to ", 0,
         join({kFrom5, kHeader03, kSetRequest, kIdentity11, {{{4, 1, 0, "Attrib 0x07"}}}})},
        {"set response", 0, dnFrame(0x083, {0x05, 0x90}), "EXP 5<-3: OK", 0,
         join({kFrom3, kHeader05,
               service("Service field 0x90 (10010000)", true,
                       "Service code 16 (x0010000) - Set Attribute Single")})},
        // Past the 8 stored bytes a length field of 12 reads zeros.
        {"set request with a length field of 12", 2,
         dnFrame(0x045, {0x03, 0x10, 0x01, 0x00, 0x01, 0x00, 0x07, 0xAA}, 12),
         "EXP 5->3: Set class Identity object, obj: 1, attrib: 7 to 0x000000aa (170)", 0,
         join({kFrom5,
               kHeader03,
               kSetRequest,
               {{{2, 2, 0, "Class 0x0001 (Identity object)"}},
                {{4, 2, 0, "Instance 0x0001"}},
                {{6, 1, 0, "Attrib 0x07"}},
                {{7, 5, 0, "Value: 0x000000aa (170)"}}}})},
    });
}

// The error code is byte 2 | byte 3 << 8. The low byte is the general status and the high byte an
// additional code, where 0xFF means none. So 08 FF reads 0xff08 with no extra text, while 08 05
// appends "Additional info: 0x05". Some whole codes, such as 0x0202, are named as a unit.
TEST_F(DeviceNetExplicitTest, ErrorNoOpAndOtherServices) {
    // 0x94 is the response bit 0x80 plus service code 20.
    const std::vector<Line> errorResponse = service("Service field 0x94 (10010100)", true,
                                                    "Service code 20 (x0010100) - Error response");
    // In the request case, bytes 2 and 3 are also read as the 8-bit class 0x08 and instance
    // 0x00ff. Services with no summary text of their own, such as Get Attribute All (1) or the
    // unknown 127, leave only the "EXP 5->3: " prefix, yet their path lines still appear. Header
    // 0x43 differs from 0x03 only in the transaction bit, bit 6.
    check({
        {"error response", 0, dnFrame(0x083, {0x05, 0x94, 0x08, 0xFF}),
         "EXP 5<-3: Error 0xff08 - Service not supported", FLAG_WARNING,
         join({kFrom3,
               kHeader05,
               errorResponse,
               {{{2, 2, 1, "Error 0xff08 - Service not supported"}}}})},
        {"error response with additional code", 0, dnFrame(0x083, {0x05, 0x94, 0x08, 0x05}),
         "EXP 5<-3: Error 0x0508 - Service not supported, Additional info: 0x05", FLAG_WARNING,
         join({kFrom3,
               kHeader05,
               errorResponse,
               {{{2, 2, 1, "Error 0x0508 - Service not supported, Additional info: 0x05"}}}})},
        {"error response, whole code", 0, dnFrame(0x083, {0x05, 0x94, 0x02, 0x02}),
         "EXP 5<-3: Error 0x0202 - Server out of connections", FLAG_WARNING,
         join({kFrom3,
               kHeader05,
               errorResponse,
               {{{2, 2, 1, "Error 0x0202 - Server out of connections"}}}})},
        // In a request the code still comes from bytes 2-3; its line follows
        // the class and instance fields.
        {"error service in a request", 0, dnFrame(0x045, {0x03, 0x14, 0x08, 0xFF}),
         "EXP 5->3: Error 0xff08 - Service not supported", FLAG_WARNING,
         join({kFrom5,
               kHeader03,
               service("Service field 0x14 (00010100)", false,
                       "Service code 20 (x0010100) - Error response"),
               {{{2, 1, 0, "Class 0x0008 (Unknown)"}},
                {{3, 1, 0, "Instance 0x00ff"}},
                {{4, 2, 1, "Error 0xff08 - Service not supported"}}}})},
        {"no-op request", 0, dnFrame(0x045, {0x03, 0x17, 0x01, 0x01}), "EXP 5->3: No Op service", 0,
         join({kFrom5, kHeader03,
               service("Service field 0x17 (00010111)", false,
                       "Service code 23 (x0010111) - No Operation"),
               kIdentity11})},
        {"no-op response", 0, dnFrame(0x083, {0x05, 0x97}), "EXP 5<-3: No Op service", 0,
         join({kFrom3, kHeader05,
               service("Service field 0x97 (10010111)", true,
                       "Service code 23 (x0010111) - No Operation")})},
        {"service without a text", 0, dnFrame(0x045, {0x03, 0x01, 0x01, 0x01}), "EXP 5->3: ", 0,
         join({kFrom5, kHeader03,
               service("Service field 0x01 (00000001)", false,
                       "Service code 1 (x0000001) - Get Attribute All"),
               kIdentity11})},
        {"unknown service code, transaction bit", 0, dnFrame(0x045, {0x43, 0x7F, 0x02, 0x01}),
         "EXP 5->3: ", 0,
         join({kFrom5,
               {{{0, 1, 0, "Explicit message header byte: 0x43 (01000011)"},
                 {0, 1, 0, "Frag bit (0xxxxxxx), this is not a fragmented message"},
                 {0, 1, 0, "Transaction ID field: (x1xxxxxx)"},
                 {0, 1, 0, "MAC ID 3 (xx000011)"}}},
               service("Service field 0x7f (01111111)", false,
                       "Service code 127 (x1111111) - Unknown"),
               {{{2, 1, 0, "Class 0x0002 (Message router object)"}},
                {{3, 1, 0, "Instance 0x0001"}}}})},
    });
}

// In the protocol byte, the top two bits are the fragment type (0 first, 1 middle, 2 last, 3
// acknowledge) and the low six bits the count, so 0x82 is a last fragment with count 2. The
// summary shows this count: "Fragment 1", "Last Fragment 2", "ack for 1".
TEST_F(DeviceNetExplicitTest, FragmentationProtocol) {
    // countText is nullptr for the acknowledge type, whose Line has no count entry.
    auto protocol = [](const char* byteText, const char* typeText, const char* countText) {
        Line line{{1, 1, 0, byteText}, {1, 1, 0, typeText}};
        if (countText) line.push_back({1, 1, 0, countText});
        return std::vector<Line>{line};
    };
    const char* first = "Fragment type 0 (00xxxxxx) - First fragment";
    // A first fragment with count 0x3F gets one more entry, naming it the only fragment.
    std::vector<Line> onlyFragment = protocol("Fragmentation protocol byte 0x3f (00111111)", first,
                                              "Fragment count 63 (xx111111)");
    onlyFragment[0].push_back(
        {1, 1, 0, "Fragment count of 0x3F indicates this is the only fragment in message"});
    // A first fragment with count 5 gets a level-1 entry, and the case carries FLAG_WARNING.
    std::vector<Line> badCount = protocol("Fragmentation protocol byte 0x05 (00000101)", first,
                                          "Fragment count 5 (xx000101)");
    badCount[0].push_back({1, 1, 1, "Illegal fragment count for first fragment."});
    const std::vector<Line> ack = protocol("Fragmentation protocol byte 0xc1 (11000001)",
                                           "Fragment type 3 (11xxxxxx) - Acknowledge", nullptr);
    // After the header and protocol bytes, the rest is not decoded as a service or path: 0E 01 01
    // 07 appears only as fragment data. Each Fragment data line starts at byte 2, and its count
    // equals the frame's data length: 8 here, and 3 for a three-byte frame.
    const std::vector<uint8_t> firstBytes{0x83, 0x00, 0x0E, 0x01, 0x01, 0x07, 0x10, 0x20};
    // Acknowledge status byte 0 reads OK and 1 TOO MUCH DATA. Any other status gets a level-1 line
    // and FLAG_WARNING. With no status byte, the frame gets FLAG_ERROR and a zero-length level-2
    // line at offset 0.
    check({
        {"first fragment", 0, dnFrame(0x045, firstBytes), "EXP 5->3: First fragmented data segment",
         0,
         join({kFrom5,
               kHeader83,
               protocol("Fragmentation protocol byte 0x00 (00000000)", first,
                        "Fragment count 0 (xx000000)"),
               {{{2, 8, 0, "Fragment data"}}}})},
        {"only fragment", 0, dnFrame(0x045, {0x83, 0x3F, 0x01}),
         "EXP 5->3: First and only fragmented data segment", 0,
         join({kFrom5, kHeader83, onlyFragment, {{{2, 3, 0, "Fragment data"}}}})},
        {"first fragment with a bad count", 0, dnFrame(0x045, {0x83, 0x05, 0x01, 0x02}),
         "EXP 5->3: First fragmented segment with bad count value 5", FLAG_WARNING,
         join({kFrom5, kHeader83, badCount, {{{2, 4, 0, "Fragment data"}}}})},
        {"middle fragment", 0, dnFrame(0x045, {0x83, 0x41, 0x01, 0x02, 0x03}),
         "EXP 5->3: Fragment 1", 0,
         join({kFrom5,
               kHeader83,
               protocol("Fragmentation protocol byte 0x41 (01000001)",
                        "Fragment type 1 (01xxxxxx) - Middle fragment",
                        "Fragment count 1 (xx000001)"),
               {{{2, 5, 0, "Fragment data"}}}})},
        // A fragmented response still has the "->" prefix, source first.
        {"last fragment, from the server", 0, dnFrame(0x083, {0x85, 0x82, 0x09}),
         "EXP 3->5: Last Fragment 2", 0,
         join(
             {kFrom3,
              kHeader85,
              protocol("Fragmentation protocol byte 0x82 (10000010)",
                       "Fragment type 2 (10xxxxxx) - Last fragment", "Fragment count 2 (xx000010)"),
              {{{2, 3, 0, "Fragment data"}}}})},
        {"acknowledge OK", 0, dnFrame(0x083, {0x85, 0xC1, 0x00}),
         "EXP 3->5: Fragment ack for 1, status OK", 0,
         join({kFrom3, kHeader85, ack, {{{2, 1, 0, "Fragment ACK code 0 - OK"}}}})},
        {"acknowledge too much data", 0, dnFrame(0x083, {0x85, 0xC1, 0x01}),
         "EXP 3->5: Fragment ack for 1, status TOO MUCH DATA", 0,
         join({kFrom3, kHeader85, ack, {{{2, 1, 0, "Fragment ACK code 1 - TOO MUCH DATA"}}}})},
        {"acknowledge with an invalid status", 0, dnFrame(0x083, {0x85, 0xC1, 0x02}),
         "EXP 3->5: Fragment ack for 1, with invalid status byte.", FLAG_WARNING,
         join({kFrom3, kHeader85, ack, {{{2, 1, 1, "Fragment ACK code 2 - Invalid code"}}}})},
        {"acknowledge without its status byte", 0, dnFrame(0x083, {0x85, 0xC1}),
         "EXP 3->5: Bad format, missing frag protocol ACK byte", FLAG_ERROR,
         join({kFrom3,
               kHeader85,
               ack,
               {{{0, 0, 2, "Invalid Explicit message.  Fragmentation ACK byte missing."}}}})},
    });
}

TEST_F(DeviceNetExplicitTest, RequestsRememberTheirPathInTheConnection) {
    // The registered record is kept so its lastClass, lastInstance and lastAttribute can be read
    // after plain summary decodes.
    ExplicitConnection* c = connect(0);
    // A summary decode alone updates the record. Set bytes 0F 02 09 give class 15, instance 2 and
    // attribute 9, and the trailing 01 is the value.
    summary(dnFrame(0x045, {0x03, 0x10, 0x0F, 0x02, 0x09, 0x01}));
    EXPECT_EQ(c->lastClass, 15);
    EXPECT_EQ(c->lastInstance, 2);
    EXPECT_EQ(c->lastAttribute, 9);
    // Other requests store class and instance only; responses store nothing.
    summary(dnFrame(0x045, {0x03, 0x17, 0x04, 0x05}));
    summary(dnFrame(0x083, {0x05, 0x8E, 0x01, 0x02}));
    EXPECT_EQ(c->lastClass, 4);
    EXPECT_EQ(c->lastInstance, 5);
    EXPECT_EQ(c->lastAttribute, 9);
}

// With fewer than two data bytes, the frame falls back to the group 1 text, whose message number
// is identifier >> 6: 1 for 0x045 and 2 for 0x083.
TEST_F(DeviceNetExplicitTest, FramesShorterThanTwoBytesAreNotExplicit) {
    connect(0);
    EXPECT_EQ(summary(dnFrame(0x045, {0x03})), "Type 1 DeviceNet message, 1");
    // A length field of 17 counts as short here even with two bytes stored, while 2 decodes as
    // explicit with an empty value. A length of 12 was accepted in the Set case above.
    EXPECT_EQ(summary(dnFrame(0x083, {0x05, 0x8E}, 17)), "Type 1 DeviceNet message, 2");
    EXPECT_EQ(summary(dnFrame(0x083, {0x05, 0x8E}, 2)), "EXP 5<-3: Value: ");
}

// A class-3 Allocate request with the explicit bit records its choice on the client's node. The
// matching response then adds a group 2 connection record for the server.
TEST_F(DeviceNetExplicitTest, AllocationOfThePredefinedMasterSlaveSet) {
    connect(0);
    const std::vector<Line> allocRequest =
        service("Service field 0x4b (01001011)", false,
                "Service code 75 (x1001011) - Allocate Master/Slave connection set");
    // Bytes: class 3, instance 1, choice 0x03. Byte 5 (0x05) gets no detail line. The choice Line
    // names only the bits that are set, from bit 7 down.
    const Decoded req = detail(dnFrame(0x045, {0x03, 0x4B, 0x03, 0x01, 0x03, 0x05}));
    EXPECT_EQ(req.summary, "EXP 5->3: Allocate Master/Slave connection set request");
    EXPECT_EQ(req.lines, join({kFrom5,
                               kHeader03,
                               allocRequest,
                               {{{2, 1, 0, "Class 0x0003 (DeviceNet object)"}},
                                {{3, 1, 0, "Instance 0x0001"}},
                                {{4, 1, 0, "Allocation choice 0x03: 00000011"},
                                 {4, 1, 0, "poll (xxxxxx1x)"},
                                 {4, 1, 0, "explicit (xxxxxxx1)"}}}}));
    // Node 5 holds the choice in slot 3, matching server MAC 3. The request by itself adds no
    // connection.
    EXPECT_EQ(DeviceNetNode::find(5)->allocationChoice[3], 0x03);
    EXPECT_EQ(connectionCount(), 1);

    // Byte 2 of the response is the message body format, here 0.
    const Decoded resp = detail(dnFrame(0x083, {0x05, 0xCB, 0x00}));
    EXPECT_EQ(resp.summary, "EXP 5<-3: Allocate Master/Slave connection set response");
    EXPECT_EQ(resp.lines,
              join({kFrom3,
                    kHeader05,
                    service("Service field 0xcb (11001011)", true,
                            "Service code 75 (x1001011) - Allocate Master/Slave connection set"),
                    {{{2, 1, 0, "Message body format: 0"}}}}));
    ASSERT_EQ(connectionCount(), 2);
    // first() returns the record the response just added, so new records go to the head. The group
    // 2 identifier is 0x400 | MAC << 3 | message: 0x400 | 0x18 | 4 = 0x41C, and with message 3 it
    // is 0x41B.
    const ExplicitConnection* set = ExplicitConnection::first();
    EXPECT_EQ(set->requestId, 0x41C);   // group 2, MAC 3, message 4
    EXPECT_EQ(set->responseId, 0x41B);  // group 2, MAC 3, message 3
    EXPECT_EQ(set->clientMac, 5);
    EXPECT_EQ(set->serverMac, 3);
    // Instance 1 and the 8-bit widths follow from body format 0.
    EXPECT_EQ(set->instance, 1);
    EXPECT_FALSE(set->class16);
    EXPECT_FALSE(set->instance16);

    // The new connection's frames are explicit messages.
    EXPECT_EQ(summary(dnFrame(0x41C, {0x03, 0x0E, 0x01, 0x01, 0x01})),
              "EXP 5->3: Get class Identity object, obj: 1, attrib: 1");
    // The decoder finds the new record by its identifiers. The original 0x045/0x083 record stays
    // registered, which is why the count is 2.
    EXPECT_EQ(summary(dnFrame(0x41B, {0x05, 0x8E, 0x01, 0x00})), "EXP 5<-3: Value: 0x0001 (1)");
}

TEST_F(DeviceNetExplicitTest, AllocationChoiceNamesEveryBitFromSevenDown) {
    connect(0);
    const Decoded req = detail(dnFrame(0x045, {0x03, 0x4B, 0x03, 0x01, 0xFF}));
    // Choice 0xFF names all eight bits. The choice Line is the sixth one, after identifier,
    // header, service, class and instance.
    ASSERT_EQ(req.lines.size(), 6u);
    EXPECT_EQ(req.lines[5], (Line{{4, 1, 0, "Allocation choice 0xff: 11111111"},
                                  {4, 1, 0, "Reserved (1xxxxxxx)"},
                                  {4, 1, 0, "AckSuppression (x1xxxxxx)"},
                                  {4, 1, 0, "Cyclic (xx1xxxxx)"},
                                  {4, 1, 0, "COS (xxx1xxxx)"},
                                  {4, 1, 0, "MulticastPoll (xxxx1xxx)"},
                                  {4, 1, 0, "BitStrobe (xxxxx1xx)"},
                                  {4, 1, 0, "poll (xxxxxx1x)"},
                                  {4, 1, 0, "explicit (xxxxxxx1)"}}));
}

// Only a class-3 request records a choice. The response creates a record only when the explicit
// bit 0x01 was recorded, so poll-only 0x02 is stored but adds nothing. Response byte 2 sets the
// new widths: 2 makes both 16-bit, 3 only the class, and 6 neither.
TEST_F(DeviceNetExplicitTest, AllocationNeedsClassThreeAndTheExplicitBit) {
    const struct {
        const char* name;
        int bodyFormat;
        std::vector<uint8_t> request;
        std::vector<uint8_t> response;
        std::string requestSummary;
        std::string responseSummary;
        int choiceRecorded;
        int connectionsAfter;
        // -1 means no new record to inspect.
        int widths;  // class16 * 2 + instance16 of the new record
    } cases[] = {
        {"class 1: nothing",
         0,
         {0x03, 0x4B, 0x01, 0x01, 0x03},
         {0x05, 0xCB, 0x00},
         "EXP 5->3: ",
         "EXP 5<-3: ",
         0,
         1,
         -1},
        {"poll only: no record",
         0,
         {0x03, 0x4B, 0x03, 0x01, 0x02},
         {0x05, 0xCB, 0x00},
         "EXP 5->3: Allocate Master/Slave connection set request",
         "EXP 5<-3: Allocate Master/Slave connection set response",
         0x02,
         1,
         -1},
        {"16-bit request fields, body format 2",
         2,
         {0x03, 0x4B, 0x03, 0x00, 0x01, 0x00, 0x01},
         {0x05, 0xCB, 0x02},
         "EXP 5->3: Allocate Master/Slave connection set request",
         "EXP 5<-3: Allocate Master/Slave connection set response",
         0x01,
         2,
         3},
        {"body format 3",
         0,
         {0x03, 0x4B, 0x03, 0x01, 0x01},
         {0x05, 0xCB, 0x03},
         "EXP 5->3: Allocate Master/Slave connection set request",
         "EXP 5<-3: Allocate Master/Slave connection set response",
         0x01,
         2,
         2},
        {"body format above 3: 8-bit fields",
         0,
         {0x03, 0x4B, 0x03, 0x01, 0x01},
         {0x05, 0xCB, 0x06},
         "EXP 5->3: Allocate Master/Slave connection set request",
         "EXP 5<-3: Allocate Master/Slave connection set response",
         0x01,
         2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so that a recorded choice or record from the previous case cannot carry
        // over.
        clear();
        connect(c.bodyFormat);
        EXPECT_EQ(summary(dnFrame(0x045, c.request)), c.requestSummary);
        // Stays 0 for the class-1 request, which records nothing.
        EXPECT_EQ(DeviceNetNode::find(5)->allocationChoice[3], c.choiceRecorded);
        EXPECT_EQ(summary(dnFrame(0x083, c.response)), c.responseSummary);
        ASSERT_EQ(connectionCount(), c.connectionsAfter);
        if (c.widths >= 0) {
            EXPECT_EQ(ExplicitConnection::first()->class16, (c.widths & 2) != 0);
            EXPECT_EQ(ExplicitConnection::first()->instance16, (c.widths & 1) != 0);
        }
    }
}

// The response is judged by the lastClass of its connection, while the choice stays on node 5
// across other requests.
TEST_F(DeviceNetExplicitTest, AllocationResponseGoesByTheLastRequestOfItsConnection) {
    connect(0);
    summary(dnFrame(0x045, {0x03, 0x4B, 0x03, 0x01, 0x01}));  // records explicit
    summary(dnFrame(0x045, {0x03, 0x0E, 0x01, 0x01, 0x01}));  // a later request of class 1
    // lastClass is now 1, so the 0xCB response is not treated as an allocation: it gets only the
    // bare prefix and adds no record.
    EXPECT_EQ(summary(dnFrame(0x083, {0x05, 0xCB, 0x00})), "EXP 5<-3: ");
    EXPECT_EQ(connectionCount(), 1);
    // A Get of class 3 restores lastClass 3. The explicit bit recorded by the first request is
    // still on node 5, so the next response allocates although no second Allocate request was
    // sent.
    summary(dnFrame(0x045, {0x03, 0x0E, 0x03, 0x01, 0x01}));  // class 3 again
    EXPECT_EQ(summary(dnFrame(0x083, {0x05, 0xCB, 0x00})),
              "EXP 5<-3: Allocate Master/Slave connection set response");
    EXPECT_EQ(connectionCount(), 2);
}

}  // namespace
