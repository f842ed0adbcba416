/* A C program that loads libzemto.so the way another front end would and
   calls every one of the 38 functions of the messaging service. No messaging
   server is configured, so the link and the requests fail with the empty
   server list; the message store works on a data folder of its own. Exit
   status 0 when every check holds. */

#include "../support/CHost.h"

#include <stdint.h>
#include <unistd.h>

#define EMPTY_SERVER_LIST (-10002)
#define ARGUMENT_REFUSED (-1005)

/* dlsym returns a bare address, so these types are all the compiler knows of the library's
   functions. Each must match the parameters and return type of the function it is cast to; a
   mismatch compiles without a word and breaks the call at run time. */
typedef int (*IdLengthFn)(uint64_t, int*);
typedef int (*IdTextLengthFn)(uint64_t, const char*, int, int*);
typedef int (*TwoBytesLengthFn)(const char*, int, const char*, int, int*);
typedef int (*IntLengthFn)(int, int*);
typedef int (*BytesLengthFn)(const char*, int, int*);
typedef int (*SendFn)(int, const char*, int, uint64_t*, uint64_t*);
typedef int (*IntIdLengthFn)(int, uint64_t, int*);
typedef int (*BytesIdLengthFn)(const char*, int, uint64_t, int*);
typedef void (*VoidFn)(void);
typedef int (*SaveFn)(const char*, int, int, int, int*, int);
typedef int (*BytesFn)(const char*, int);
typedef int (*LengthTextTextFn)(int*, const char*, const char*);
typedef int (*TextFn)(const char*);
typedef int (*TextLengthFn)(const char*, int*);
typedef int (*TextTextIntLengthFn)(const char*, const char*, int, int*);
typedef int (*TextTextFn)(const char*, const char*);
typedef int (*TextTextIntFn)(const char*, const char*, int);
typedef int (*ShortFn)(short);
typedef int (*BytesIntLengthFn)(const char*, int, int, int*);
typedef int (*TextTextLengthFn)(const char*, const char*, int*);
typedef int (*CountFn)(int*);

/* Fetches the parked text of `length` bytes and compares it with `expected`. */
static void expectParked(int length, const char* expected, const char* what)
{
    /* The contents are not set beforehand, so the buffer may only be looked at after a fetch that
       returned 0. */
    char buffer[1024];
    const int fetched = ((FetchFn)symbol("_getJsonData"))(buffer, (int)sizeof buffer);
    check(fetched == 0, what);
    /* The reported length counts the closing newline but no terminator: the plain description
       object is 19 bytes, while its array here takes 20. */
    check(length == (int)strlen(expected), what);
    /* The comparison goes by length and needs no terminator in the buffer. It is skipped after a
       failed fetch or a wrong length, which the checks above have already counted. */
    if (fetched == 0 && length == (int)strlen(expected))
        check(memcmp(buffer, expected, (size_t)length) == 0, what);
}

/* For a text whose exact content is not compared: only the fetch itself has to succeed. */
static void discardParked(void)
{
    char buffer[4096];
    check(((FetchFn)symbol("_getJsonData"))(buffer, (int)sizeof buffer) == 0, "fetch");
}

/* The link and request functions: no server list, so each fails before
   anything is sent and parks its JSON object all the same. */
static void linkAndRequests(void)
{
    const char description[] = "{\"description\":\"\"}\n";
    int length = -1;
    /* Any value other than one the send might write would do; finding 7 in both afterwards shows
       that the failed send left them alone. */
    uint64_t first = 7;
    uint64_t second = 7;

    /* The stop comes first, so the receive loop and the keep-alive started
       below end at once. */
    check(((IntLengthFn)symbol("_disConnectIM_01"))(0, &length) == EMPTY_SERVER_LIST, "disconnect");
    /* Every request reuses the same length variable, so its text is compared before the next call
       can overwrite it. */
    expectParked(length, description, "disconnect text");
    ((VoidFn)symbol("_waitMessage"))();
    ((VoidFn)symbol("_keepAlive_01"))();

    check(((IdLengthFn)symbol("_connectIM_01"))(5, &length) == EMPTY_SERVER_LIST, "connect 1");
    expectParked(length, description, "connect 1 text");
    check(((IdTextLengthFn)symbol("_connectIM_02"))(5, "x", 1, &length) == EMPTY_SERVER_LIST, "connect 2");
    expectParked(length, description, "connect 2 text");
    check(((TwoBytesLengthFn)symbol("_connectIM_03"))("1.0", 3, "token", 5, &length) == EMPTY_SERVER_LIST,
          "connect 3");
    expectParked(length, description, "connect 3 text");
    check(((BytesLengthFn)symbol("_createConversation_01"))("{}", 2, &length) == EMPTY_SERVER_LIST, "create");
    expectParked(length, "{\"conversationId\":\"\",\"description\":\"\"}\n", "create text");
    /* The send has no length parameter, so no parked text is compared after it; its two id outputs
       are checked instead. */
    check(((SendFn)symbol("_sendMsg_01"))(0, "hi", 2, &first, &second) == EMPTY_SERVER_LIST, "send");
    check(first == 7 && second == 7, "send ids untouched");
    check(((IntIdLengthFn)symbol("_pushMessageAck_01"))(1, 9, &length) == EMPTY_SERVER_LIST, "ack");
    expectParked(length, description, "ack text");
    check(((BytesIdLengthFn)symbol("_flagMessageRead_01"))("c", 1, 9, &length) == EMPTY_SERVER_LIST, "read mark");
    expectParked(length, description, "read mark text");
    check(((IntLengthFn)symbol("_notifyAppStatus_01"))(1, &length) == EMPTY_SERVER_LIST, "status");
    expectParked(length, description, "status text");
    check(((BytesLengthFn)symbol("_reportDeviceToken_01"))("t", 1, &length) == EMPTY_SERVER_LIST, "token");
    expectParked(length, description, "token text");
    /* The upload fails with -1 rather than the empty server list code, and its object carries a
       url beside the description. The 17 is the byte length of the path. */
    check(((TwoBytesLengthFn)symbol("_httpPost"))("/nonexistent/file", 17, "png", 3, &length) == -1, "upload");
    expectParked(length, "{\"description\":\"\",\"url\":\"\"}\n", "upload text");
}

/* The message store on the data folder's private database. */
static void store(const char* privateDb)
{
    /* One message from 2002 to 1001, the user whose databases start() made. Its id 7 and its
       conversation id are what the later calls look up, so changing them here means changing them
       below. */
    const char conversation[] =
        "{\"conversation_id\":\"1001_2002\",\"chat_type\":\"0\",\"msg\":{\"msg_id\":\"7\",\"from_user_id\":\"2002\","
        "\"to_user_id\":\"1001\",\"msg_type\":\"0\",\"content\":\"hi\",\"send_time\":\"1\",\"recv_time\":\"1\"}}";
    const char pin[] = "{\"conversation_id\":\"1001_2002\",\"top\":1}";
    /* This conversation carries no message, so recording it must not raise the unread count above
       one. */
    const char single[] = "{\"conversation_id\":\"1001_3003\",\"chat_type\":\"0\"}";
    int length = -1;
    int count = -1;

    /* The rows go in over a separate SQLite connection that is closed again before the library is
       asked. The NULL mobile is deliberate input for the phone list, and only one of the names
       contains the search keyword. */
    run(privateDb, "insert into t_qv_employee(id, user_id, company_id, name, mobile) values"
                   " (1, 1001, 10, '张三', '138'), (2, 2002, 10, '李四', NULL)");

    check(((SaveFn)symbol("_SaveMessge_01"))(conversation, (int)strlen(conversation), 0, 0, &length, 0) == 0,
          "save");
    check(length == 0, "save parks the empty text");
    check(((BytesFn)symbol("_CreateConv_01"))(single, (int)strlen(single)) == 0, "record a conversation");

    check(((CountFn)symbol("_GetAllMessageUnreadNum_01"))(&count) == 0 && count == 1, "one unread");
    check(((LengthTextTextFn)symbol("_GetConversations_01"))(&length, "1001", "-1") == 0 && length > 0,
          "conversations");
    /* The text lists conversations in a form this program does not pin down, so it is fetched
       without comparing it. */
    discardParked();
    check(((TextTextIntLengthFn)symbol("_GetMessages_01"))("1001_2002", "0", 10, &length) == 0, "messages");
    check(((TextLengthFn)symbol("_GetMessage_01"))("7", &length) == 0, "message");
    check(((TextLengthFn)symbol("_GetHeadImage_01"))("2002", &length) == 0, "head image");
    check(((BytesLengthFn)symbol("_ConversationTop_01"))(pin, (int)strlen(pin), &length) == 0 && length == 0,
          "pin");
    check(((TextLengthFn)symbol("_IsExistedConversation_01"))("1001_2002", &length) == 0, "exists");
    /* A marker no call would report as a length. An unknown conversation returns 1 and must leave
       it in place, unlike a found one, which returns 0. */
    length = -77;
    check(((TextLengthFn)symbol("_IsExistedConversation_01"))("nothing", &length) == 1 && length == -77,
          "does not exist");
    /* The expected id puts 10 before 9, as a comparison of texts does ('1' sorts before '9');
       ascending numbers would give 9_10. */
    check(((TextTextLengthFn)symbol("_GenerateConversationId"))("9", "10", &length) == 0, "conversation id");
    expectParked(length, "10_9", "conversation id text");

    check(((TextLengthFn)symbol("_GetConversationMemberPhone_01"))("1001_2002", &length) == 0, "phones");
    /* The NULL mobile of 2002 comes out as an empty string, not as null or a left-out key. The
       comparison is byte for byte, so the order of members and keys counts too. */
    expectParked(length, "[{\"mobile\":\"\",\"user_id\":\"2002\"},{\"mobile\":\"138\",\"user_id\":\"1001\"}]\n",
                 "phones text");
    /* The keyword length is in bytes, not characters: this one character takes three bytes in
       UTF-8, which is why the call further down can pass a plain 3. Only user 1001 has it in the
       name, so exactly one employee is expected. */
    check(((BytesIntLengthFn)symbol("_SearchContextsAndMsg_01"))("张", (int)strlen("张"), 0, &length) == 0,
          "search");
    expectParked(length,
                 "{\"employee\":[{\"departmentlists\":\"\",\"head_image\":\"\",\"id\":\"1\",\"name\":\"张三\","
                 "\"user_id\":\"1001\"}]}\n",
                 "search text");
    /* The same keyword with kind 1 still succeeds but reports length 0, so an empty result is not
       an error. */
    check(((BytesIntLengthFn)symbol("_SearchContextsAndMsg_01"))("张", 3, 1, &length) == 0 && length == 0,
          "search of another kind");
    check(((TextLengthFn)symbol("_GetConversationNotice_01"))("1001_2002", &length) == 0 && length == 0,
          "no notice");

    /* Group changes and the read mark ask the server first: nothing to ask,
       nothing changed, nothing parked. */
    length = -77;
    check(((BytesLengthFn)symbol("_AddGroupMembers_01"))("{}", 2, &length) == EMPTY_SERVER_LIST, "add members");
    check(((BytesLengthFn)symbol("_DeleteGroupMembers_01"))("{}", 2, &length) == EMPTY_SERVER_LIST, "delete");
    check(((TextLengthFn)symbol("_ExitGroup_01"))("1001_2002", &length) == EMPTY_SERVER_LIST, "exit");
    check(((BytesLengthFn)symbol("_GroupRename_01"))("{}", 2, &length) == EMPTY_SERVER_LIST, "rename");
    check(((BytesLengthFn)symbol("_SetConversationNotice_01"))("{}", 2, &length) == EMPTY_SERVER_LIST, "notice");
    check(((TextTextFn)symbol("_GetLastUnMailMessageId_01"))("1001_2002", "1001") == EMPTY_SERVER_LIST,
          "read mark of the store");
    /* The marker set before the group calls is checked once for all of them; a call that wrote a
       length on failure would show here. */
    check(length == -77, "failures leave the length");
    /* This returns 0 even without a server, because the pull runs on its own thread; main waits
       for that thread before the process ends. */
    check(((ShortFn)symbol("_RequestUnReadMessage"))(0) == 0, "pull");

    /* Null texts and a null count pointer are refused. */
    check(((TextLengthFn)symbol("_GetConversationNotice_01"))(NULL, &length) == ARGUMENT_REFUSED, "null id");
    check(((BytesIntLengthFn)symbol("_SearchContextsAndMsg_01"))(NULL, 3, 0, &length) == ARGUMENT_REFUSED,
          "null keyword");
    check(((BytesLengthFn)symbol("_GroupRename_01"))(NULL, 4, &length) == ARGUMENT_REFUSED, "null request");
    check(((TextTextFn)symbol("_GetLastUnMailMessageId_01"))("c", NULL) == ARGUMENT_REFUSED, "null user");
    check(((CountFn)symbol("_GetAllMessageUnreadNum_01"))(NULL) == ARGUMENT_REFUSED, "null count");
    check(length == -77, "refusals leave the length");

    check(((TextFn)symbol("_MessageReadStatus_01"))("1001_2002") == 0, "read");
    /* The count was one after the save, so zero here shows that the call above marked the
       conversation read in the store without a server. */
    check(((CountFn)symbol("_GetAllMessageUnreadNum_01"))(&count) == 0 && count == 0, "nothing unread");
    /* From here on only return values are checked. The deletes come last because the lookups above
       need the message and its conversation, and the first delete names 8, the second id passed
       here. */
    check(((TextTextIntFn)symbol("_UpdateMessageSendStatus_01"))("7", "8", 0) == 0, "send status");
    check(((TextFn)symbol("_DelMessages_01"))("8") == 0, "delete messages");
    check(((TextFn)symbol("_DelConversationMessages_01"))("1001_2002") == 0, "delete conversation messages");
    check(((TextFn)symbol("_DeleteConversation_01"))("1001_2002") == 0, "hide conversation");
}

int main(void)
{
    /* This must be a writable array: mkdtemp replaces the six X characters in place, and the
       result is the folder name used from then on. */
    char folder[] = "/tmp/zemto-im-host-XXXXXX";
    char privateDb[128];

    start(folder);
    /* The path can only be built after start(), which fills in the folder name and creates the
       databases of user 1001. It takes 41 characters, well within the buffer. */
    snprintf(privateDb, sizeof privateDb, "%s/1001/private.db", folder);

    /* A failed check only raises the shared counter, so the store is still exercised when a
       request check fails; finish() turns the counter into the exit status. */
    linkAndRequests();
    store(privateDb);

    /* The pull's thread finds no server and ends; give it the time before
       the process (and the library's state) goes away. */
    usleep(300 * 1000);
    return finish(folder);
}
