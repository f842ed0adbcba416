/* A C program that loads libzemto.so the way another front end would and
   calls a sample of the local database's C interface. It builds its own data
   folder, adds a few rows with plain SQLite, and checks each parked text byte
   for byte. Exit status 0 when every check holds. */

#include "../support/CHost.h"

/* These types must match the library's C functions exactly: dlsym gives a bare address, so the
   compiler cannot notice a wrong signature. Each function returns a status and writes the length
   of its parked text through the last pointer. */
typedef int (*LengthFn)(int*);
typedef int (*IdLengthFn)(int, int*);
typedef int (*TextLengthFn)(const char*, int*);
typedef int (*AuthorityFn)(const char*, int*, int*, int*);
typedef int (*ThreeTextsFn)(const char*, const char*, const char*, int*);
typedef int (*TwoTextsFn)(const char*, const char*, int*);

/* Fetches the parked text of `length` bytes and compares it with `expected`. */
static void expectParked(int length, const char* expected, const char* what)
{
    FetchFn fetch = (FetchFn)symbol("_getJsonData");
    /* The extra byte keeps the request above zero for an empty text. The comparison below goes by
       length and needs no terminator. */
    char* buffer = malloc((size_t)length + 1);
    if (buffer == NULL)
        exit(2);
    check(length == (int)strlen(expected), what);
    /* With unequal lengths memcmp could read past the shorter text, so the fetch and the
       comparison are skipped; the check above has already recorded the failure. */
    if (length == (int)strlen(expected)) {
        check(fetch(buffer, length) == 0, what);
        check(memcmp(buffer, expected, (size_t)length) == 0, what);
    }
    free(buffer);
}

int main(void)
{
    char folder[] = "/tmp/zemto-c-host-XXXXXX";
    char publicDb[128];
    char privateDb[128];
    int length = -1;

    start(folder);
    /* The paths are built only after start(), from the folder name as it stands then. */
    snprintf(publicDb, sizeof publicDb, "%s/public.db", folder);
    snprintf(privateDb, sizeof privateDb, "%s/1001/private.db", folder);

    /* The tables are still empty: no rows is a success with length 0, not an error. */
    check(((LengthFn)symbol("_GetProvinces_01"))(&length) == 0 && length == 0, "no provinces");

    /* A parent of -1 marks a top-level trade type. The NULL description leaves no member in the
       answer. */
    run(publicDb, "insert into t_provinces(id, name) values(1, '广东省');"
                  "insert into t_citys(id, province_id, name) values(10, 1, '广州市');"
                  "insert into t_trade_types(id, parent_id, name, description) values(1, -1, '信息技术', NULL)");
    /* Employee 5001 sits in department 110, which lies below 100. The address is stored in mixed
       case and comes back in lower case further down. */
    run(privateDb, "insert into t_qv_company(id, user_id, tax_number, company_name) values(10, 1001, 'T', '云端');"
                   "insert into t_qv_department(id, name, company_id, parent_id) values"
                   " (100, '研发部', 10, -1), (110, '前端组', 10, 100);"
                   "insert into t_qv_employee(id, user_id, company_id, department_id, name, email) values"
                   " (5001, 1001, 10, 110, '张三', 'ZhangSan@Example.COM')");

    check(((LengthFn)symbol("_GetProvinces_01"))(&length) == 0, "provinces");
    expectParked(length, "[{\"id\":\"1\",\"name\":\"广东省\"}]", "provinces text");

    check(((IdLengthFn)symbol("_GetCitys_01"))(1, &length) == 0, "cities");
    expectParked(length, "[{\"id\":\"10\",\"name\":\"广州市\"}]", "cities text");

    check(((IdLengthFn)symbol("_GetTradeTypes_01"))(-1, &length) == 0, "trade types");
    expectParked(length, "[{\"id\":\"1\",\"name\":\"信息技术\"}]", "trade types text");

    /* 52 is the length of the text with three null lists that is fetched next. */
    check(((TextLengthFn)symbol("_GetApplicationLists_01"))("1001", &length) == 0 && length == 52, "apps");
    expectParked(length, "{\"author\":null,\"defaultInstall\":null,\"install\":null}", "apps text");

    {
        /* 9 is neither 0 nor 1, so the check on the flags also shows that the call wrote them. */
        int owns = 9;
        int employee = 9;
        check(((AuthorityFn)symbol("_GetCompanyAuthority_01"))("1001", &owns, &employee, &length) == 0,
              "authority");
        /* User 1001 owns company 10 and is also its employee 5001, so both flags are 1. */
        check(owns == 1 && employee == 1, "authority flags");
        expectParked(length, "[{\"email\":\"zhangsan@example.com\"}]\n", "authority text");
    }

    /* The answer starts with 110 under its stored name and goes up to 100, named "...". Only the
       employee's own department counts as membership here: 110 has 1 and 100 has 0. */
    check(((ThreeTextsFn)symbol("_GetOrganizaDepartments_01"))("10", "110", "5001", &length) == 0, "drill-down");
    expectParked(length,
                 "{\"departments\":[{\"belong_current\":1,\"child_departments\":null,\"employee_count\":1,"
                 "\"has_child\":\"0\",\"id\":\"110\",\"name\":\"前端组\"},"
                 "{\"belong_current\":0,\"child_departments\":[],\"employee_count\":1,"
                 "\"has_child\":\"1\",\"id\":\"100\",\"name\":\"...\"}]}\n",
                 "drill-down text");

    /* -1 asks for the top level. Here 100 has its stored name, and membership 2, because 5001
       works in a department below it. */
    check(((ThreeTextsFn)symbol("_GetDirectlyDepartments_01"))("10", "-1", "5001", &length) == 0, "children");
    expectParked(length,
                 "[{\"belong_current\":2,\"child_departments\":[],\"employee_count\":1,"
                 "\"has_child\":\"1\",\"id\":\"100\",\"name\":\"研发部\"}]\n",
                 "children text");

    /* Department 100 has no department above it, so the company's name stands as its parent's
       name. */
    check(((TwoTextsFn)symbol("_GetDepartmentsList_01"))("10", "100", &length) == 0, "department list");
    expectParked(length,
                 "[{\"id\":\"100\",\"name\":\"研发部\",\"parent_department_name\":\"云端\",\"parent_id\":\"-1\"}]\n",
                 "department list text");

    /* A failure leaves the parked text and the length alone. */
    check(((TextLengthFn)symbol("_String2Lower"))("ABC", &length) == 0 && length == 3, "lower");
    /* Department 999 does not exist. The length of 3 from the call before must survive this
       failure. */
    check(((ThreeTextsFn)symbol("_GetOrganizaDepartments_01"))("10", "999", "5001", &length) == -200, "not found");
    check(length == 3, "length kept");
    {
        /* Two bytes cannot hold the three of "abc". The fetch is refused and the text stays
           parked, so the one after this block still gets it. */
        char small[2];
        check(((FetchFn)symbol("_getJsonData"))(small, 2) == -200, "small buffer");
    }
    expectParked(length, "abc", "lower text");

    /* Addresses obtained through symbol() must not be used after this. */
    dlclose(library);
    return finish(folder);
}
