#include "BenchSupport.h"

#include <malloc.h>

#include <algorithm>

#include "TestSupport.h"

namespace plusitem::bench {

std::string itemRowsSql(int count) {
    using plusitem::test::big5;
    return "SET TERM ^ ;\n"
           "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
           "  WHILE (i < 20) DO BEGIN\n"
           "    INSERT INTO ACC_KIND (ACC_NO, ACC_NAME, KIND_CODE, KIND_CODE_NAME) VALUES (\n"
           "      4101 + :i, '" +
           big5("營業收入明細科目") + "' || :i, '4', '" + big5("收入") +
           "');\n"
           "    i = i + 1;\n"
           "  END\n"
           "  i = 0;\n"
           "  WHILE (i < " +
           std::to_string(count) +
           ") DO BEGIN\n"
           "    INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE,\n"
           "                           ITEM_REMARK, ITEM_GROUP) VALUES (\n"
           "      LPAD(:i, 5, '0'), '" +
           big5("服務費折讓") +
           "' || :i, IIF(MOD(:i, 2) = 0, '+', '-'),\n"
           "      4101 + MOD(:i, 20), IIF(MOD(:i, 3) = 0, 'Y', 'N'), MOD(:i, 1000) / 10.0,\n"
           "      IIF(MOD(:i, 10) = 0, NULL, '" +
           big5("季節性優惠，依合約條件計算") +
           "'),\n"
           "      IIF(MOD(:i, 10) = 0, NULL, 'G' || MOD(:i, 7)));\n"
           "    i = i + 1;\n"
           "  END\n"
           "END^\n"
           "SET TERM ; ^\n";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace plusitem::bench
