// The tagged-command mail socket against a scripted loopback server.
#include "CSocket.h"

#include "../support/FakeMailServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using mailtest::FakeMailServer;
using mailtest::tagOf;
using Clock = std::chrono::steady_clock;

const std::string kGreeting = "* OK fake mail server ready\r\n";

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers a command with its tag and OK.
std::string okTo(const std::string& line)
{
    return tagOf(line) + " OK done\r\n";
}

// Standard output is captured around each test. TearDown takes the capture that is open at the
// end, so a test that reads the output itself has to start a new capture before it returns.
class MailSocket : public ::testing::Test {
protected:
    void TearDown() override { testing::internal::GetCapturedStdout(); }
    void SetUp() override { testing::internal::CaptureStdout(); }

    // The server's script has to be complete before this call, because the server starts here and
    // the socket's constructor already connects and waits for the greeting.
    std::unique_ptr<drel::CSocket> connect(FakeMailServer& server, int timeoutMs = drel::CSocket::kDefaultTimeoutMs)
    {
        EXPECT_TRUE(server.start());
        return std::make_unique<drel::CSocket>("localhost", server.port(), timeoutMs);
    }
};

TEST_F(MailSocket, GreetsThenSendsEachCommandInOnePieceAndReadsToItsTaggedLine)
{
    FakeMailServer server;
    server.send(kGreeting).answer(okTo).answer([](const std::string& line) {
        return "* CAPABILITY IMAP4rev1\r\n* OK still here\r\n" + okTo(line);
    });
    auto socket = connect(server);
    ASSERT_TRUE(socket->isConnected());
    EXPECT_EQ(socket->lastError(), drel::CSocket::kOk);

    // The forms of request that take a reply replace its old text; response and receiveFun add to
    // it instead.
    std::string reply = "stale";
    EXPECT_TRUE(socket->request("a001", "NOOP", reply));
    EXPECT_EQ(reply, "a001 OK done\r\n");
    EXPECT_TRUE(socket->request("CAPABILITY", reply));
    // The search starts at size - 3 to pass over the final CR LF, which begins at size - 2. It
    // therefore finds the line end before the last line, and the four characters after it are the
    // tag the socket made up.
    const std::string tag = reply.substr(reply.rfind("\r\n", reply.size() - 3) + 2, 4);
    EXPECT_EQ(reply, "* CAPABILITY IMAP4rev1\r\n* OK still here\r\n" + tag + " OK done\r\n");

    // The client closes first and the server thread is joined next; only then is what the server
    // recorded compared.
    socket.reset();
    server.join();
    EXPECT_EQ(server.lines(), std::vector<std::string>({"a001 NOOP", tag + " CAPABILITY"}));
    // The lines would look the same if a command came in fragments; the chunks show that the tag,
    // the command and its CR LF arrived together.
    EXPECT_EQ(server.chunks(), std::vector<std::string>({"a001 NOOP\r\n", tag + " CAPABILITY\r\n"}));
}

TEST_F(MailSocket, RepliesAreReadWholeHoweverTheyArrive)
{
    struct Case {
        const char* what;
        std::vector<std::string> segments;
        std::string reply;
    };
    // The tagged line "t1 OK done" with its CR LF is 12 bytes, and "* " and the filler's own CR LF
    // take 2 each. With 4080 x's the filler is 4084 bytes, and 4084 + 12 makes exactly 4096.
    const std::string filler4096 = "* " + std::string(4096 - 2 - 2 - 12, 'x') + "\r\n";
    const std::string filler4095 = "* " + std::string(4095 - 2 - 2 - 12, 'x') + "\r\n";
    // The second line looks like the end of the reply to t1, so only a reader that counts the
    // announced 29 bytes gets past it.
    const std::string body = "line one\r\nt1 OK not the end\r\n";
    const std::vector<Case> cases = {
        {"three segments with pauses, cut inside lines",
         {"* 1 EXISTS\r\n* 2 RE", "CENT\r\nt", "1 OK done\r\n"},
         "* 1 EXISTS\r\n* 2 RECENT\r\nt1 OK done\r\n"},
        {"exactly one full buffer", {filler4096 + "t1 OK done\r\n"}, filler4096 + "t1 OK done\r\n"},
        {"one byte short of a buffer", {filler4095 + "t1 OK done\r\n"}, filler4095 + "t1 OK done\r\n"},
        {"a literal holding a tagged line and CR LF",
         {"* 1 FETCH (BODY[] {" + std::to_string(body.size()) + "}\r\n", body.substr(0, 5), body.substr(5),
          ")\r\nt1 OK done\r\n"},
         "* 1 FETCH (BODY[] {" + std::to_string(body.size()) + "}\r\n" + body + ")\r\nt1 OK done\r\n"},
        {"a tag inside a line is no tagged line", {"* t1 OK no\r\nt1 OK done\r\n"}, "* t1 OK no\r\nt1 OK done\r\n"},
        {"a literal marker split across two reads",
         {"* 1 FETCH (BODY[] {1", "4}\r\nt1 OK in lit\r\n", ")\r\nt1 OK done\r\n"},
         "* 1 FETCH (BODY[] {14}\r\nt1 OK in lit\r\n)\r\nt1 OK done\r\n"},
        {"a continuation ends the read", {"* note\r\n+ Ready\r\n"}, "* note\r\n+ Ready\r\n"},
        {"a bare continuation too", {"+\r\n"}, "+\r\n"},
    };
    for (const Case& c : cases) {
        FakeMailServer server;
        // The server waits for the command before it sends the segments, so none of them can be
        // taken for part of the greeting.
        server.send(kGreeting).readLine();
        for (const std::string& segment : c.segments)
            server.send(segment).pause(150);
        // What follows the reply comes late; the read must not wait for it.
        server.pause(2000).send("* late\r\n");
        auto socket = connect(server);
        const auto start = Clock::now();
        std::string reply;
        EXPECT_TRUE(socket->request("t1", "FETCH 1 BODY[]", reply)) << c.what;
        // At most three of the short pauses come before a last segment, while the late line
        // follows the long one. The bound lies between the two and so tells a read that stops at
        // the tagged line from one that waits for more.
        EXPECT_LT(secondsSince(start), 1.5) << c.what;
        EXPECT_EQ(reply, c.reply) << c.what;
        socket.reset();
        server.stop();
    }
}

TEST_F(MailSocket, BytesAfterATaggedLineStayForTheNextRead)
{
    FakeMailServer server;
    // Both replies go out in one send, so a single read may bring in the second with the first.
    // What follows the first tagged line has to be kept for the later call.
    server.send(kGreeting).readLine().send("a OK one\r\n* next\r\na OK two\r\n");
    auto socket = connect(server);
    std::string first;
    ASSERT_TRUE(socket->request("a", "NOOP", first));
    EXPECT_EQ(first, "a OK one\r\n");
    std::string second;
    // No new command was sent, so the read still ends at the tag of the last request, "a".
    EXPECT_TRUE(socket->response(second));
    EXPECT_EQ(second, "* next\r\na OK two\r\n");
}

TEST_F(MailSocket, SilenceCloseAndOversizeEndTheReadWithACode)
{
    struct Case {
        const char* what;
        std::string sent;
        bool close;
        int error;
    };
    // 67108865 is 64 * 1024 * 1024 + 1. That case must fail with kTooLarge on the announced length
    // alone, since none of the literal's bytes are ever sent.
    const std::vector<Case> cases = {
        {"silence", "* partial", false, drel::CSocket::kTimedOut},
        {"close mid-reply", "* one\r\n* tw", true, drel::CSocket::kPeerClosed},
        {"literal above the cap", "* 1 FETCH {67108865}\r\n", false, drel::CSocket::kTooLarge},
        {"literal cut off by silence", "* 1 FETCH {10}\r\nabc", false, drel::CSocket::kTimedOut},
    };
    for (const Case& c : cases) {
        FakeMailServer server;
        server.send(kGreeting).readLine().send(c.sent);
        // The late line carries the tag x2 on purpose: if the connection were still in use, the
        // next request below could take it for its own answer.
        if (c.close)
            server.close();
        else
            server.pause(400).send("x2 OK late\r\n");
        auto socket = connect(server, 300);
        const auto start = Clock::now();
        // The prefix shows that response appends, and that the part received before the failure is
        // handed over as well.
        std::string reply = "kept:";
        EXPECT_TRUE(socket->request("x1 NOOP"));
        EXPECT_FALSE(socket->response(reply)) << c.what;
        EXPECT_LT(secondsSince(start), 2.0) << c.what;
        EXPECT_EQ(socket->lastError(), c.error) << c.what;
        EXPECT_EQ(reply, "kept:" + c.sent) << c.what;
        // The rest of that reply could only be misread: the connection is
        // gone, and so is what the server sends after it.
        EXPECT_FALSE(socket->isConnected()) << c.what;
        EXPECT_FALSE(socket->request("x2", "NOOP", reply)) << c.what;
        EXPECT_EQ(socket->lastError(), drel::CSocket::kNotConnected) << c.what;
        server.stop();
    }
}

TEST_F(MailSocket, ASendCutShortClosesTheConnectionSoNoCommandContinuesIt)
{
    // The server stops reading after its greeting; with a small receive
    // buffer a command larger than both sides' buffers can only go out in
    // part before the time-out. Once released it reads again, everything,
    // until the client closes.
    const std::string big = "APPEND INBOX " + std::string(16 * 1024 * 1024, 'x');
    FakeMailServer server;
    // The small receive buffer and the hold together make the send stall; without them the whole
    // command might fit into the buffers and succeed.
    server.receiveBuffer(4096).send(kGreeting).hold();
    auto socket = connect(server, 500);
    ASSERT_TRUE(socket->isConnected());

    std::string reply;
    EXPECT_FALSE(socket->request("h1", big, reply));
    EXPECT_EQ(socket->lastError(), drel::CSocket::kTimedOut);
    EXPECT_FALSE(socket->isConnected());

    // Only once the server reads again could a following command get
    // through; it must not go out on that connection.
    server.release();
    const auto start = Clock::now();
    // Waits, for at most five seconds, until the server has read something. Before that, the
    // absence of h2 would prove nothing, because the server would not have been reading at all.
    while (server.chunks().empty() && secondsSince(start) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(socket->request("h2", "LOGIN me pa55", reply));
    EXPECT_EQ(socket->lastError(), drel::CSocket::kNotConnected);
    socket.reset();
    server.join();

    const std::string line = "h1 " + big + "\r\n";
    const std::string received = server.received();
    EXPECT_FALSE(received.empty());
    // What arrived must be a true beginning of the h1 line: shorter than the line and equal to it
    // as far as it goes.
    EXPECT_LT(received.size(), line.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(received == line.substr(0, received.size())) << "the server read more than a part of h1";
    EXPECT_EQ(received.find("LOGIN"), std::string::npos);
}

TEST_F(MailSocket, ConnectingEndsAfterBoundedAttempts)
{
    const auto start = Clock::now();
    drel::CSocket unknown("no-such-host.invalid", 143, 300);
    EXPECT_FALSE(unknown.isConnected());
    EXPECT_EQ(unknown.lastError(), drel::CSocket::kResolveFailed);

    drel::CSocket refused("127.0.0.1", FakeMailServer::closedPort(), 300);
    EXPECT_FALSE(refused.isConnected());
    EXPECT_EQ(refused.lastError(), drel::CSocket::kConnectFailed);
    EXPECT_EQ(refused.createSocket(), -1);

    // This server has an empty script and so sends no greeting. A connection without one counts as
    // not connected, and the wait for it ends with the time-out.
    FakeMailServer silent;
    auto mute = connect(silent, 300);
    EXPECT_FALSE(mute->isConnected());
    EXPECT_EQ(mute->lastError(), drel::CSocket::kTimedOut);
    EXPECT_LT(secondsSince(start), 10.0);

    // Takes what the constructors printed, then starts a new capture so that the output of the two
    // lookups can be compared exactly. The failed lookup adds nothing to it.
    const std::string output = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(drel::CSocket::getHostIpbyName("no-such-host.invalid"), "");
    EXPECT_EQ(drel::CSocket::getHostIpbyName("localhost"), "127.0.0.1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nINFO ip:127.0.0.1");
    EXPECT_NE(output.find("hostname:no-such-host.invalid port:143\n"), std::string::npos) << output;
    // Leaves a capture open for TearDown to take.
    testing::internal::CaptureStdout();
}

// The long read makes a NOOP due, but sending it in the middle of the reply would mix its answer
// with the literal. It must go out just before the next command, and its answer must not show up
// in that command's reply.
TEST_F(MailSocket, AKeepAliveDueDuringALongLiteralWaitsForTheNextCommand)
{
    // More bytes than 1000 reads of a full buffer can hold.
    const size_t size = 1001 * 4096 + 100;
    const std::string head = "* 1 FETCH (BODY[] {" + std::to_string(size) + "}\r\n";
    std::string literal(size, 'm');
    // A changing letter every 97 bytes makes lost, repeated or moved blocks visible, which a
    // literal of equal bytes would hide.
    for (size_t i = 0; i < size; i += 97)
        literal[i] = static_cast<char>('a' + i % 26);
    FakeMailServer server;
    server.send(kGreeting).readLine().send(head + literal + ")\r\nf1 OK done\r\n").answer(okTo).answer(okTo);
    auto socket = connect(server);

    ASSERT_TRUE(socket->request("f1 FETCH 1 BODY[]"));
    std::string reply;
    // With a count, receiveFun returns after exactly that many bytes, here the head and the
    // literal; without one, as below, it reads on to the tagged line.
    EXPECT_EQ(socket->receiveFun(reply, static_cast<int64_t>(head.size() + size)), head.size() + size);
    EXPECT_EQ(reply, head + literal);
    std::string rest;
    const uint32_t restSize = socket->receiveFun(rest);
    EXPECT_EQ(restSize, rest.size());
    EXPECT_EQ(rest, ")\r\nf1 OK done\r\n");
    // Gives a NOOP sent too early time to reach the server before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.received(), "f1 FETCH 1 BODY[]\r\n");

    EXPECT_TRUE(socket->request("f2", "LOGOUT", reply));
    EXPECT_EQ(reply, "f2 OK done\r\n");
    socket.reset();
    server.join();
    const std::vector<std::string> lines = server.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The NOOP carries a made-up tag of four characters, so only the text after it can be
    // compared.
    EXPECT_EQ(lines[1].substr(4), " NOOP");
    EXPECT_EQ(lines[2], "f2 LOGOUT");
}

TEST_F(MailSocket, BadCommandsOversizeCountsAndClosedSocketsFailWithACode)
{
    FakeMailServer server;
    server.send(kGreeting).answer(okTo);
    auto socket = connect(server);
    std::string reply;
    // The length 5 is needed for the zero byte: without it the string would end at "NO" and be a
    // valid command.
    for (const std::string& command : {std::string("LOGIN a b\r\nb2 DELETE x"), std::string("NOOP\n"),
                                       std::string("NO\0OP", 5), std::string("NOOP\r")}) {
        EXPECT_FALSE(socket->request("b1", command, reply));
        EXPECT_EQ(socket->lastError(), drel::CSocket::kBadCommand);
    }
    EXPECT_FALSE(socket->request("", "NOOP", reply));
    EXPECT_FALSE(socket->request("b 1", "NOOP", reply));
    EXPECT_FALSE(socket->request(""));
    EXPECT_EQ(socket->lastError(), drel::CSocket::kBadCommand);

    // The refusals above left the connection open and sent nothing, so the server's single answer
    // goes to b9.
    EXPECT_TRUE(socket->request("b9", "NOOP", reply));
    // A literal too large to take leaves its bytes on the wire: the
    // connection goes.
    reply = "kept";
    EXPECT_EQ(socket->receiveFun(reply, drel::CSocket::kMaxReply + 1), 0u);
    EXPECT_EQ(socket->lastError(), drel::CSocket::kTooLarge);
    EXPECT_EQ(reply, "kept");
    EXPECT_FALSE(socket->isConnected());
    // Closing an already closed socket gives -1, where closing an open one gives 0.
    EXPECT_EQ(socket->closeSocket(), -1);
    EXPECT_EQ(socket->receiveFun(reply, -1), 0u);
    EXPECT_FALSE(socket->request("b10 NOOP"));
    EXPECT_EQ(socket->lastError(), drel::CSocket::kNotConnected);
    EXPECT_FALSE(socket->request("b11", "NOOP", reply));
    EXPECT_FALSE(socket->request("NOOP", reply));
    EXPECT_FALSE(socket->response(reply));
    EXPECT_EQ(socket->receiveFun(reply), 0u);
    EXPECT_EQ(socket->receiveFun(reply, 10), 0u);
    EXPECT_EQ(socket->lastError(), drel::CSocket::kNotConnected);
    server.join();
    EXPECT_EQ(server.received(), "b9 NOOP\r\n");
}

TEST_F(MailSocket, ALiteralLengthThatTimesOutClosesTheConnection)
{
    FakeMailServer server;
    server.send(kGreeting).readLine().send("* 1 FETCH (BODY[] {10}\r\n").send("abc").pause(400).send("defghij)\r\n");
    auto socket = connect(server, 200);
    ASSERT_TRUE(socket->request("f1 FETCH 1 BODY[]"));
    std::string head;
    // The head line is 24 bytes with its CR LF, so the next read starts at the literal's first
    // byte.
    ASSERT_EQ(socket->receiveFun(head, 24), 24u);
    std::string body = "kept:";
    // The return value counts the bytes that did arrive, 3 of 10, so a short count is how the
    // caller sees the failure.
    EXPECT_EQ(socket->receiveFun(body, 10), 3u);
    EXPECT_EQ(body, "kept:abc");
    EXPECT_EQ(socket->lastError(), drel::CSocket::kTimedOut);
    EXPECT_FALSE(socket->isConnected());
}

TEST_F(MailSocket, ACommandCarriesLiteralsAfterTheServersContinuation)
{
    const auto answerWith = [](std::string text) { return [text](const std::string&) { return text; }; };
    {
        // LOGIN with both arguments as literals; the second holds CR LF.
        FakeMailServer server;
        // The second literal contains a CR LF, so the server sees its last piece as two lines:
        // readLine takes "pa ss", and the final answer is given to "word".
        server.send(kGreeting)
            .answer(answerWith("* note\r\n+ Ready\r\n"))
            .answer(answerWith("+\r\n"))
            .readLine()
            .answer(answerWith("* CAPABILITY X\r\nl1 OK LOGIN done\r\n"));
        auto socket = connect(server);
        std::string reply = "stale";
        // The pieces alternate between command text and literal, beginning and ending with text,
        // which may be empty. Each literal's length goes at the end of the text before it: "me"
        // gives {2}, and "pa ss", CR LF and "word" give {11}.
        EXPECT_TRUE(socket->requestWithLiterals("l1", {"LOGIN ", "me", " ", "pa ss\r\nword", ""}, reply));
        // The "+" lines are left out of the reply, while untagged lines that came before them stay
        // in it.
        EXPECT_EQ(reply, "* note\r\n* CAPABILITY X\r\nl1 OK LOGIN done\r\n");
        EXPECT_EQ(socket->lastError(), drel::CSocket::kOk);
        EXPECT_TRUE(socket->isConnected());
        EXPECT_EQ(socket->closeSocket(), 0);
        server.join();
        // Each literal went out only after the "+" that asked for it.
        EXPECT_EQ(server.chunks(),
                  std::vector<std::string>({"l1 LOGIN {2}\r\n", "me {11}\r\n", "pa ss\r\nword\r\n"}));
    }
    {
        // The server refuses the literal: its tagged line ends the command,
        // the literal is never sent, and the connection stays usable.
        FakeMailServer server;
        server.send(kGreeting).answer(answerWith("* OK [ALERT] full\r\na1 NO [TOOBIG] no room\r\n")).answer(okTo);
        auto socket = connect(server);
        std::string reply;
        // True means that the reply was read to its tagged line, not that the server agreed: here
        // that line says NO.
        EXPECT_TRUE(socket->requestWithLiterals("a1", {"APPEND INBOX ", "From: x\r\n\r\nhi\r\n", ""}, reply));
        EXPECT_EQ(reply, "* OK [ALERT] full\r\na1 NO [TOOBIG] no room\r\n");
        EXPECT_TRUE(socket->request("a2", "NOOP", reply));
        EXPECT_EQ(reply, "a2 OK done\r\n");
        socket.reset();
        server.join();
        EXPECT_EQ(server.received(), "a1 APPEND INBOX {15}\r\na2 NOOP\r\n");
    }
    {
        // Malformed requests are refused before anything is sent.
        FakeMailServer server;
        server.send(kGreeting);
        auto socket = connect(server);
        std::string reply;
        // In turn: no pieces, an even number of them, a line break in the first text, and one in a
        // later text. The last shows that all texts are checked before the first is sent.
        for (const std::vector<std::string>& pieces :
             {std::vector<std::string>{}, {"LOGIN ", "me"}, {"LOGIN\r\n", "me", ""}, {"LOGIN ", "me", " x\n", "y", ""}}) {
            EXPECT_FALSE(socket->requestWithLiterals("b1", pieces, reply));
            EXPECT_EQ(socket->lastError(), drel::CSocket::kBadCommand);
        }
        EXPECT_FALSE(socket->requestWithLiterals("", {"NOOP"}, reply));
        EXPECT_TRUE(socket->isConnected());
        socket.reset();
        server.join();
        EXPECT_EQ(server.received(), "");
    }
}

TEST_F(MailSocket, TagsAreFourAlphabetCharactersAndDifferEachTime)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::string tag = drel::randTag();
        ASSERT_EQ(tag.size(), 4u);
        EXPECT_EQ(tag.find_first_not_of(alphabet), std::string::npos) << tag;
        seen.insert(tag);
    }
    // Four characters out of 62 give 14,776,336 tags. Independent random draws would be expected
    // to repeat about three times in 10,000, so this holds only if the tags are kept from
    // repeating.
    EXPECT_EQ(seen.size(), 10000u);
    EXPECT_NE(drel::randTag(), drel::randTag());
}

TEST_F(MailSocket, NoPasswordReachesTheOutputOnAnyPath)
{
    const std::string secret = "pa55-Secret";
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    {
        // A login that works.
        FakeMailServer server;
        server.send(kGreeting).answer(okTo);
        auto socket = connect(server);
        std::string reply;
        EXPECT_TRUE(socket->request("l1", "LOGIN me " + secret, reply));
    }
    {
        // A login whose send fails: the server is gone.
        FakeMailServer server;
        server.send(kGreeting).close();
        auto socket = connect(server);
        server.join();
        std::string reply;
        bool sent = true;
        // A send can still succeed after the other side has closed, because the system accepts the
        // bytes before it learns of it. The login is repeated until one send fails.
        for (int i = 0; i < 50 && sent; ++i) {
            sent = socket->request("l3 LOGIN me " + secret);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(sent);
        EXPECT_FALSE(socket->request("l4", "LOGIN me " + secret, reply));
    }
    {
        // A login that times out.
        FakeMailServer server;
        server.send(kGreeting).readLine();
        auto socket = connect(server, 200);
        std::string reply;
        EXPECT_FALSE(socket->request("l5", "LOGIN me " + secret, reply));
    }
    const std::string output = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(output.find(secret), std::string::npos) << output;
    // Shows that the failed send did print a message, so the check above was not passed by
    // silence. The message keeps the tag and the command's name and drops the arguments.
    EXPECT_NE(output.find("\nERROR send l3 LOGIN error"), std::string::npos) << output;
}

} // namespace
