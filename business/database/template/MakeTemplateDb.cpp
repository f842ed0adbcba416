// Builds the template public database that a first start copies into the data
// folder: the public tables of the client's own schema, with region and
// trade-type rows (which the synchronisation never delivers).
//
// Usage: zemto_make_template_db <output path>
// The file is written under a temporary name beside the output and renamed
// into place, so an interrupted build never leaves a half-written template.

#include "database/DataBase.h"
#include "database/Schema.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zemto::DB::SqlParams;

struct Province {
    int64_t id;
    const char* name;
};
struct City {
    int64_t id;
    int64_t provinceId;
    const char* name;
};
struct Area {
    int64_t id;
    int64_t cityId;
    const char* name;
};
struct TradeType {
    int64_t id;
    int64_t parentId;
    const char* name;
    const char* code;
    const char* description;
    int64_t order;
};

const Province kProvinces[] = {{1, "青岚省"}, {2, "云屿省"}, {3, "北川市"}};

const City kCities[] = {
    {101, 1, "青岚市"}, {102, 1, "松溪市"}, {201, 2, "云港市"}, {202, 2, "石屿市"}, {301, 3, "北川市"},
};

const Area kAreas[] = {
    {10101, 101, "临风区"}, {10102, 101, "望月区"}, {10201, 102, "白石县"},
    {20101, 201, "海湾区"}, {20201, 202, "桥南区"}, {30101, 301, "中川区"},
};

const TradeType kTradeTypes[] = {
    {1, -1, "信息技术", "IT", "软件与信息服务", 1},
    {2, 1, "软件开发", "IT01", "应用与系统软件", 1},
    {3, 1, "网络服务", "IT02", "互联网与云服务", 2},
    {4, -1, "制造业", "MF", "生产与加工", 2},
    {5, -1, "商贸零售", "RT", "批发与零售", 3},
    {6, -1, "教育培训", "ED", "学校与培训机构", 4},
};

bool fill(zemto::DB::CDataBase& db)
{
    for (const auto& script : zemto::business::schema::publicTables()) {
        if (db.execSql(script.sql) != 0)
            return false;
    }
    for (const Province& p : kProvinces) {
        if (db.execSql("INSERT INTO t_provinces(id, name, data_version) VALUES(?, ?, 0)",
                       SqlParams{p.id, p.name})
            != 0)
            return false;
    }
    for (const City& c : kCities) {
        if (db.execSql("INSERT INTO t_citys(id, province_id, name, data_version) VALUES(?, ?, ?, 0)",
                       SqlParams{c.id, c.provinceId, c.name})
            != 0)
            return false;
    }
    for (const Area& a : kAreas) {
        if (db.execSql("INSERT INTO t_areas(id, city_id, name, data_version) VALUES(?, ?, ?, 0)",
                       SqlParams{a.id, a.cityId, a.name})
            != 0)
            return false;
    }
    for (const TradeType& t : kTradeTypes) {
        if (db.execSql("INSERT INTO t_trade_types(id, parent_id, name, code, description, "
                       "\"order\", data_version) VALUES(?, ?, ?, ?, ?, ?, 0)",
                       SqlParams{t.id, t.parentId, t.name, t.code, t.description, t.order})
            != 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: zemto_make_template_db <output path>" << std::endl;
        return 2;
    }
    const std::string output = argv[1];
    std::string temporary = output + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    // The template ships read-only to everyone; each user's copy is private.
    ::fchmod(fd, 0644);
    ::close(fd);

    bool ok = false;
    {
        zemto::DB::CDataBase db(temporary.c_str());
        ok = db.execSql("begin") == 0 && fill(db) && db.execSql("commit") == 0;
        if (!ok)
            std::cerr << "template database: " << db.lastError() << std::endl;
    }
    if (!ok || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
