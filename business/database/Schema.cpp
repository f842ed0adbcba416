/*
 * Holds the SQL that creates the tables and indexes of the local SQLite files and hands it out
 * grouped by file. Each statement is a constant without a closing semicolon, and the functions at
 * the end return lists that pair it with a table name, for a caller to run from first to last.
 * SQLite ignores the lengths in the column types and derives only an affinity from the type name,
 * so varchar(50) does not limit a text to 50 characters. No foreign keys are declared: links
 * between tables are plain id columns that the writers must keep consistent.
 */
#include "database/Schema.h"

namespace zemto::business::schema {

namespace {

// A bigint primary key is not SQLite's rowid alias, which needs the exact type INTEGER, so an
// insert has to supply the id or NOT NULL refuses it. Quoted defaults such as '0' are stored as
// numbers, because tinyint gives the column integer affinity.
const char* const kApplications =
    "CREATE TABLE IF NOT EXISTS `t_applications` ("
    "`id` bigint(20) NOT NULL,"
    "`name` varchar(100) DEFAULT NULL,"
    "`create_time` datetime DEFAULT NULL,"
    "`application_type_id` int(11) DEFAULT NULL,"
    "`trade_type_id` int(11) DEFAULT NULL,"
    "`brief_description` varchar(100) DEFAULT NULL,"
    "`version` varchar(20) DEFAULT NULL,"
    "`icon` longtext,"
    "`user_id` bigint(20) DEFAULT NULL,"
    "`company_name` varchar(50) DEFAULT NULL,"
    "`state` tinyint(4) DEFAULT '0',"
    "`application_url` varchar(2000) DEFAULT NULL,"
    "`receive_url` varchar(2000) DEFAULT NULL,"
    "`is_system` tinyint(4) DEFAULT '0',"
    "`is_private` tinyint(4) DEFAULT '0',"
    "`is_auto_install` tinyint(4) DEFAULT '0',"
    "`url_target_new` tinyint(4) DEFAULT '0',"
    "`is_show_on_desk` tinyint(4) DEFAULT '1',"
    "`install_count` bigint(20) DEFAULT '0',"
    "`all_user_count` bigint(20) DEFAULT '0',"
    "`data_version` datetime,"
    "PRIMARY KEY (`id`))";

// The name order is an SQL keyword and must stay quoted here and in queries. A row inserted
// without a parent gets -1, and is_use defaults to the number 1, since bit(1) has numeric
// affinity.
const char* const kApplicationTypes =
    "CREATE TABLE IF NOT EXISTS `t_application_types` ("
    "`id` int(11) NOT NULL,"
    "`parent_id` int(11) DEFAULT '-1',"
    "`name` varchar(50) DEFAULT NULL,"
    "`code` varchar(10) DEFAULT NULL,"
    "`description` longtext,"
    "`order` int(11) DEFAULT '0',"
    "`is_use` bit(1) DEFAULT '1',"
    "`data_version` datetime,"
    "PRIMARY KEY (`id`))";

// An area points to its city by city_id, and a city to its province by province_id. In the
// template rows, area 10101 belongs to city 101, which belongs to province 1.
const char* const kAreas =
    "CREATE TABLE IF NOT EXISTS `t_areas` ("
    "`id` int(11) NOT NULL,"
    "`city_id` int(11) DEFAULT NULL,"
    "`name` varchar(255) DEFAULT NULL,"
    "`data_version` timestamp,"
    "PRIMARY KEY (`id`))";

const char* const kCitys =
    "CREATE TABLE IF NOT EXISTS `t_citys` ("
    "`id` int(11) NOT NULL,"
    "`province_id` int(11) DEFAULT NULL,"
    "`name` varchar(255) DEFAULT NULL,"
    "`data_version` timestamp,"
    "PRIMARY KEY (`id`))";

const char* const kProvinces =
    "CREATE TABLE IF NOT EXISTS `t_provinces` ("
    "`id` int(11) NOT NULL,"
    "`name` varchar(255) DEFAULT NULL,"
    "`data_version` timestamp,"
    "PRIMARY KEY (`id`))";

// parent_id refers to another row of this same table. An insert that omits it makes a top-level
// type, because the default is -1.
const char* const kTradeTypes =
    "CREATE TABLE IF NOT EXISTS `t_trade_types` ("
    "`id` int(11) NOT NULL,"
    "`parent_id` int(11) DEFAULT '-1',"
    "`name` varchar(50) DEFAULT NULL,"
    "`code` varchar(10) DEFAULT NULL,"
    "`description` longtext,"
    "`order` int(11) DEFAULT '0',"
    "`data_version` timestamp,"
    "PRIMARY KEY (`id`))";

// Part of both the public and the private set, so each of those files has its own options. The id
// is a rowid alias here, so SQLite assigns one when an insert leaves it out. The value column has
// text affinity: a number 0 written to it is kept as the text '0'.
const char* const kOptions =
    "create table if not exists t_options("
    "id integer primary key not NULL,"
    "key vchar(50),"
    "value vchar(50),"
    "constraint const_un UNIQUE(id, key))";

// The id is the primary key, so there is one image row per id and a new image has to replace or
// update the old row.
const char* const kHeadImage =
    "CREATE TABLE IF NOT EXISTS `t_head_image` ("
    "`id` int(20) PRIMARY KEY NOT NULL,"
    "`head_image` text DEFAULT NULL,"
    "`data_version` timestamp,"
    "CONSTRAINT `uc_head_image` UNIQUE (`id`, `head_image`))";

const char* const kUsers =
    "CREATE TABLE IF NOT EXISTS `t_users` ("
    "`id` int(20) PRIMARY KEY NOT NULL,"
    "`name` vchar(50) DEFAULT NULL,"
    "`data_version` timestamp)";

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a later account. prcessPwd blanks
// the password of the rows with is_auto_login = 1 while the file's version is still 0.
const char* const kLoginInfos =
    "CREATE TABLE IF NOT EXISTS `t_qv_login_infos` ("
    "`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
    "`user_id` int(20) DEFAULT NULL,"
    "`name` varchar(50) DEFAULT NULL,"
    "`phone` varchar(20) DEFAULT NULL,"
    "`password` varchar(50),"
    "`is_auto_login` int(2) DEFAULT '0')";

// The rebuild script in DbVersion.cpp repeats this table's columns in the same order. A column
// added here has to be added there too, or a rebuilt file will lack it.
const char* const kCompany =
    "CREATE TABLE IF NOT EXISTS t_qv_company("
    "id BIGINT(20) PRIMARY KEY NOT NULL,"
    "user_id BIGINT(20) NOT NULL,"
    "tax_number VARCHAR(50) NOT NULL,"
    "review_status INT(2),"
    "company_name VARCHAR(50) NOT NULL,"
    "trade_type_id INT(11),"
    "province_id INT(11),"
    "city_id INT(11),"
    "area_id INT(11),"
    "create_time DATETIME,"
    "data_version BIGINT(20))";

// A company can list a domain once, while two companies may list the same one. NULL domains do not
// collide, because SQLite treats NULLs in a UNIQUE constraint as distinct.
const char* const kCompanyDomain =
    "CREATE TABLE IF NOT EXISTS t_qv_company_domain("
    "id BIGINT(20) PRIMARY KEY NOT NULL,"
    "company_id BIGINT(20) NOT NULL,"
    "company_domain VARCHAR(50),"
    "data_version BIGINT(20) NOT NULL,"
    "CONSTRAINT const_company_domain UNIQUE(company_id, company_domain))";

// Links a company to a managing employee through a row with its own id, so one company can have
// several managers.
const char* const kCompanyManager =
    "CREATE TABLE IF NOT EXISTS t_qv_company_manager("
    "id BIGINT(20) PRIMARY KEY NOT NULL,"
    "company_id BIGINT(20) NOT NULL,"
    "manager_employee_id BIGINT(20),"
    "create_time DATETIME,"
    "data_version BIGINT(20) NOT NULL)";

// Departments form a tree through parent_id. The index on that column, further down, serves the
// step from a department to its children.
const char* const kDepartment =
    "CREATE TABLE IF NOT EXISTS t_qv_department("
    "id BIGINT(20) PRIMARY KEY NOT NULL,"
    "name VARCHAR(50),"
    "company_id BIGINT(20),"
    "parent_id BIGINT(20),"
    "create_time DATETIME,"
    "data_version BIGINT(20))";

// The user_id is not unique, so one user can have an employee row in several companies. This table
// is also spelled out in the rebuild script in DbVersion.cpp, and the two column lists must stay
// in step.
const char* const kEmployee =
    "CREATE TABLE IF NOT EXISTS t_qv_employee("
    "id BIGINT(20) PRIMARY KEY NOT NULL,"
    "user_id BIGINT(20) NOT NULL,"
    "user_name VARCHAR(50),"
    "company_id BIGINT(20),"
    "department_id BIGINT(20),"
    "name VARCHAR(50),"
    "job VARCHAR(50),"
    "mobile VARCHAR(50),"
    "email VARCHAR(50),"
    "create_time DATETIME,"
    "data_version BIGINT(20))";

const char* const kInstances =
    "CREATE TABLE IF NOT EXISTS `t_instances` ("
    "`id` bigint(20) NOT NULL,"
    "`application_id` int(11) DEFAULT NULL,"
    "`create_time` datetime DEFAULT NULL,"
    "`user_id` bigint(20) DEFAULT NULL,"
    "`data_version` datetime DEFAULT NULL,"
    "PRIMARY KEY (`id`))";

// Each row ties a user to an instance by instance_id. An insert that does not mention
// is_auto_install leaves it at 0.
const char* const kInstanceAuth =
    "CREATE TABLE IF NOT EXISTS `t_instance_auth` ("
    "`id` bigint(20) NOT NULL,"
    "`instance_id` bigint(20) DEFAULT NULL,"
    "`user_id` bigint(20) DEFAULT NULL,"
    "`is_auto_install` TINYINT(4) DEFAULT '0',"
    "`create_time` datetime DEFAULT NULL,"
    "`data_version` datetime DEFAULT NULL,"
    "PRIMARY KEY (`id`))";

// No key or unique constraint is declared, so SQLite itself does not refuse a second row with the
// same id.
const char* const kAppPrivateUserIdList =
    "CREATE TABLE IF NOT EXISTS t_app_private_user_id_list("
    "id bigint(20) NOT NULL,"
    "application_id bigint(20),"
    "user_id bigint(20),"
    "optioner_id bigint(20),"
    "create_time DATETIME,"
    "data_version datetime)";

// The id is text here but an integer in t_im_message.conversation_id. SQLite applies numeric
// affinity when it compares the two columns, so "42" still matches 42. conversationScript in
// DbVersion.cpp creates this table as well and has to follow a column change.
const char* const kImConversation =
    "create table if not exists t_im_conversation("
    "id varchar(50) NOT NULL,"
    "name varchar(50),"
    "chat_type TINYINT(4),"
    "user_id bigint(20),"
    "nickname varchar(20),"
    "last_visit_time timestamp,"
    "is_deleted int(1),"
    "CONSTRAINT const_im_conver UNIQUE(id))";

// The conversation alone is the key, so a conversation has one notice and one top setting in this
// file, whatever user_id the row holds.
const char* const kImConversationRel =
    "create table if not exists t_im_conversation_rel("
    "conversation_id varchar(50) NOT NULL,"
    "user_id bigint(20) DEFAULT NULL,"
    "notice text DEFAULT NULL,"
    "send_notice_time datetime DEFAULT NULL,"
    "top int(1) DEFAULT 0,"
    "top_time datetime DEFAULT NULL,"
    "PRIMARY KEY(conversation_id))";

// A user can be entered once per conversation: a second row for the pair (7, 1001) is refused,
// while (8, 1001) is accepted.
const char* const kImConversationMembers =
    "create table if not exists t_im_conversation_members("
    "conversation_id varchar(50) NOT NULL,"
    "user_id bigint(20),"
    "nickname varchar(50),"
    "join_time varchar(25),"
    "CONSTRAINT const_im_conver_mem UNIQUE(conversation_id, user_id))";

// The uniqueness covers the pair, so the same message id may occur in two conversations, but
// storing it twice in one conversation is a constraint error unless the insert says how to resolve
// it.
const char* const kImMessage =
    "create table if not exists t_im_message("
    "id bigint(20) NOT NULL,"
    "conversation_id bigint(20),"
    "head_img_id bigint(20),"
    "to_user_id bigint(20),"
    "from_user_id bigint(20),"
    "email_id bigint(20),"
    "msg_type tinyint(4),"
    "content text,"
    "send_time datetime,"
    "recv_time datetime,"
    "voice_time int(10),"
    "picture_type tinyint(4),"
    "msg_height int(10),"
    "msg_width int(10),"
    "cell_height int(10),"
    "read_status int(1),"
    "send_status int(1),"
    "CONSTRAINT const_im_msg UNIQUE(id, conversation_id))";

// The conversation list and the message pages look up a conversation's
// messages by recv_time; without this every such lookup scans the table.
const char* const kImMessageByConversation =
    "CREATE INDEX IF NOT EXISTS idx_im_message_conversation_recv ON t_im_message(conversation_id, recv_time)";

// The organisation queries walk departments by parent and count employees
// by company and department; without these indexes every step of a walk and
// every head-count scans a whole table. Indexes add no column, key or
// version, so an existing file simply gains them when its schema is run at
// the next open.
const char* const kDepartmentParentIndex =
    "CREATE INDEX IF NOT EXISTS i_qv_department_parent ON t_qv_department(parent_id)";

// company_id comes first, so the index also serves a search by company alone.
const char* const kEmployeeDepartmentIndex =
    "CREATE INDEX IF NOT EXISTS i_qv_employee_department"
    " ON t_qv_employee(company_id, department_id)";

} // namespace

// The pointer refers to a string literal and stays valid for the whole run. The caller adds the
// semicolon when it joins the statement to a script.
const char* employeeDepartmentIndex()
{
    return kEmployeeDepartmentIndex;
}

const std::vector<TableScript>& publicTables()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The template builder runs the same list, which keeps the shipped file and the client's own
    // schema alike.
    static const std::vector<TableScript> tables = {
        {"t_applications", kApplications},
        {"t_application_types", kApplicationTypes},
        {"t_areas", kAreas},
        {"t_citys", kCitys},
        {"t_provinces", kProvinces},
        {"t_trade_types", kTradeTypes},
        {"t_options", kOptions},
        {"t_head_image", kHeadImage},
        {"t_users", kUsers},
    };
    return tables;
}

const TableScript& loginInfoTable()
{
    static const TableScript table = {"t_qv_login_infos", kLoginInfos};
    return table;
}

const std::vector<TableScript>& privateTables()
{
    // The index entries must stay after the tables, because CREATE INDEX fails when its table does
    // not exist. They also make some table names appear twice, so a name does not identify a
    // single entry.
    static const std::vector<TableScript> tables = {
        {"t_qv_company", kCompany},
        {"t_qv_company_domain", kCompanyDomain},
        {"t_qv_company_manager", kCompanyManager},
        {"t_qv_department", kDepartment},
        {"t_qv_employee", kEmployee},
        {"t_instances", kInstances},
        {"t_instance_auth", kInstanceAuth},
        {"t_options", kOptions},
        {"t_app_private_user_id_list", kAppPrivateUserIdList},
        {"t_im_conversation", kImConversation},
        {"t_im_conversation_rel", kImConversationRel},
        {"t_im_conversation_members", kImConversationMembers},
        {"t_im_message", kImMessage},
        {"t_im_message", kImMessageByConversation},
        {"t_qv_department", kDepartmentParentIndex},
        {"t_qv_employee", kEmployeeDepartmentIndex},
    };
    return tables;
}

} // namespace zemto::business::schema
