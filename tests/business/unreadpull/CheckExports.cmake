# Checks the dynamic symbol table of libzemto.so: the 38 C functions of the
# messaging service are there as functions.
# Run with -DNM=<nm> -DLIBRARY=<libzemto.so>.
set(expected
  # The link and the requests.
  _connectIM_01 _connectIM_02 _connectIM_03 _disConnectIM_01 _createConversation_01 _sendMsg_01
  _pushMessageAck_01 _flagMessageRead_01 _waitMessage _keepAlive_01 _notifyAppStatus_01
  _reportDeviceToken_01 _httpPost
  # The message store.
  _SaveMessge_01 _CreateConv_01 _GetConversations_01 _DeleteConversation_01 _ConversationTop_01
  _GetMessages_01 _DelMessages_01 _DelConversationMessages_01 _GetLastUnMailMessageId_01 _GetMessage_01
  _GetHeadImage_01 _MessageReadStatus_01 _UpdateMessageSendStatus_01 _RequestUnReadMessage
  _GetConversationMemberPhone_01 _SearchContextsAndMsg_01 _GenerateConversationId
  _GetAllMessageUnreadNum_01 _AddGroupMembers_01 _DeleteGroupMembers_01 _ExitGroup_01 _GroupRename_01
  _GetConversationNotice_01 _SetConversationNotice_01 _IsExistedConversation_01)
include(${CMAKE_CURRENT_LIST_DIR}/../support/CheckExports.cmake)
