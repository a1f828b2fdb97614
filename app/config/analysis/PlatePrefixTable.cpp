#include "PlatePrefixTable.h"

#include <cstring>

namespace {

const char LetterSequence[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

// Abbreviation and full name of every row; rows 31 to 41 are the special
// series.
const char *const Heads[PlatePrefixTable::Rows][2] = {
    {"京", "北京市"},     {"津", "天津市"},   {"沪", "上海市"},           {"渝", "重庆市"},
    {"琼", "海南省"},     {"皖", "安徽省"},   {"粤", "广东省"},           {"冀", "河北省"},
    {"豫", "河南省"},     {"云", "云南省"},   {"辽", "辽宁省"},           {"黑", "黑龙江省"},
    {"湘", "湖南省"},     {"鲁", "山东省"},   {"新", "新疆维吾尔自治区"}, {"苏", "江苏省"},
    {"浙", "浙江省"},     {"赣", "江西省"},   {"鄂", "湖北省"},           {"桂", "广西壮族自治区"},
    {"甘", "甘肃省"},     {"晋", "山西省"},   {"蒙", "内蒙古自治区"},     {"陕", "陕西省"},
    {"吉", "吉林省"},     {"闽", "福建省"},   {"贵", "贵州省"},           {"青", "青海省"},
    {"藏", "西藏自治区"}, {"川", "四川省"},   {"宁", "宁夏回族自治区"},   {"军", "总部"},
    {"空", "空军"},       {"海", "海军"},     {"沈", "沈阳军区"},         {"南", "南京军区"},
    {"广", "广州军区"},   {"成", "成都军区"}, {"兰", "兰州军区"},         {"济", "济南军区"},
    {"北", "北京军区"},   {"使", "大使馆"},
};

// The regions of the provinces, in letter order: each entry is its letter
// followed by what it stands for, entries separated by '|'.
const char *const Regions[PlatePrefixTable::ProvinceRows] = {
    "A北京市|B出租车以及营运车辆|C北京市|E北京市|F北京市|G远郊区县",
    "A天津市|B天津市|C天津市|E出租车",
    "A上海市|B上海市|C远郊区县, 不准进外环|D上海市|S崇明、长兴、横沙三岛, 不准上陆地",
    "A重庆市区（江南）|B重庆市区（江北）|C永川区|D万州区|E涪陵区|F黔江区",
    "A海口市|B三亚市|C琼北",
    "A合肥市|B芜湖市|C蚌埠市|D淮南市|E马鞍山市|F淮北市|G铜陵市|H安庆市|J黄山市|K阜阳行署|L宿州市|M滁州市|"
    "N六安市|P宣城市|Q巢湖市|R池州市",
    "A广州市|B深圳市|C珠海市|D汕头市|E佛山市|F韶关市|G湛江市|H肇庆市|J江门市|K茂名市|L惠州市|M梅州市|"
    "N汕尾市|P河源市|Q阳江市|R清远市|S东莞市|T中山市|U潮州市|V揭阳市",
    "A石家庄市|B唐山市|C秦皇岛市|D邯郸市|E邢台市|F保定市|G张家口市|H承德市|J沧州市|K河北省|L河北省|M河北省|"
    "N河北省|P河北省|Q河北省|R廊坊市|S衡水市",
    "A郑州市|B开封市|C洛阳市|D平顶山市|E安阳市|F鹤壁市|G新乡市|H焦作市|J濮阳市|K许昌市|L漯河市|M三门峡市|"
    "N商丘市|P周口市|Q驻马店市|R南阳市|S信阳市",
    "A昆明市|B东川市|C昭通市|D曲靖市|E楚雄彝族自治州|F玉溪市|G红河哈尼族彝族自治州|H文山壮族苗族自治州|J思茅市|"
    "K西双版纳傣族自治州|L大理白族自治州|M保山市|N德宏傣族景颇族自治州|P丽江市|Q怒江傈僳族自治州|R迪庆藏族自治州|"
    "S临沧市",
    "A沈阳市|B大连市|C鞍山市|D抚顺市|E本溪市|F丹东市|G锦州市|H营口市|J阜新市|K辽阳市|L盘锦市|M铁岭市|N朝阳市|"
    "P葫芦岛市",
    "A哈尔滨市|B齐齐哈尔市|C牡丹江市|D佳木斯市|E大庆市|F伊春市|G鸡西市|H鹤岗市|J双鸭山市|K七台河市|"
    "L松花江行署|M绥化市|N黑河市|P大兴安岭地区",
    "A长沙市|B株洲市|C湘潭市|D衡阳市|E邵阳市|F岳阳市|G张家界市|H益阳市|J常德市|K娄底市|L郴州市|M永州市|"
    "N怀化市|P湘西土家族苗族自治州",
    "A济南市|B青岛市|C淄博市|D枣庄市|E东营市|F烟台市|G潍坊市|H济宁市|J泰安市|K威海市|L日照市|M滨州市|N德州市|"
    "P聊城市|Q临沂市",
    "A乌鲁木齐市|B昌吉回族自治州|C石河子市|D奎屯市|E博尔塔拉蒙古自治州|F伊犁哈萨克自治州|G塔城地区",
    "A南京市|B无锡市|C徐州市|D常州市|E苏州市|F南通市|G连云港市|H淮安市|J盐城市|K扬州市|L镇江市",
    "A杭州市|B宁波市|C温州市|D绍兴市|E湖州市|F嘉兴市|G金华市|H衢州市|J台州市|K丽水市|L舟山市",
    "A南昌市|B赣州市|C宜春市|D吉安市|E上饶市|F抚州市|G九江市|H景德镇市|J萍乡市|K新余市|L鹰潭市",
    "A武汉市|B黄石市|C十堰市|D荆州市|E宜昌市|F襄樊市|G鄂州市|H荆门市|J黄冈市|K孝感市|L咸宁市|M仙桃市|"
    "N潜江市|P神农架林区|Q恩施土家族苗族自治州",
    "A南宁市|B柳州市|C桂林市|D梧州市|E北海市|F南宁地区|G柳州地区|H桂林地区|J贺州市|K玉林市|L百色市|M河池市|"
    "N钦州市|P防城港市",
    "A兰州市|B嘉峪关市|C金昌市|D白银市|E天水市|F酒泉市|G张掖市|H武威市|J定西市|K陇南市|L平凉市|M庆阳市|"
    "N临夏回族自治州|P甘南藏族自治州",
    "A太原市|B大同市|C阳泉市|D长治市|E晋城市|F朔州市|G雁北地区|H忻州市|J吕梁市|K晋中市|L临汾市|M运城市",
    "A呼和浩特市|B包头市|C乌海市|D赤峰市|E呼伦贝尔市|F兴安盟|G通辽市|H锡林郭勒盟|J乌兰察布市|K鄂尔多斯市|"
    "L巴彦淖尔市",
    "A西安市|B铜川市|C宝鸡市|D咸阳市|E渭南市|F汉中市|G安康市|H商洛市|J延安市|K榆林市",
    "A长春市|B吉林市|C四平市|D辽源市|E通化市|F白山市|G白城市|H延边朝鲜族自治州",
    "A福州市|B莆田市|C泉州市|D厦门市|E漳州市|F龙岩市|G三明市|H南平市|J宁德市",
    "A贵阳市|B六盘水市|C遵义市|D铜仁地区|E黔西南布依族苗族自治州|F毕节地区|G安顺市|H黔东南苗族侗族自治州|"
    "J黔南布依族苗族自治州",
    "A西宁市|B海东地区|C海北藏族自治州|D黄南藏族自治州",
    "A拉萨市|B昌都地区|C山南地区|D日喀则地区|E那曲地区|F阿里地区|G林芝地区|H驻四川省天全县车辆管理所|"
    "J驻青海省格尔木市车辆管理所|K西藏自治区|L西藏自治区|M西藏自治区|N西藏自治区|P西藏自治区|Q西藏自治区|"
    "R西藏自治区",
    "A成都市|B绵阳市|C自贡市|D攀枝花市|E泸州市|F德阳市|G成都市|H广元市|J遂宁市|K内江市|L乐山市|M资阳市|"
    "N南充地区|P眉山市|Q宜宾市|R南充市|S达州市|T雅安市|U阿坝藏族羌族自治州|V甘孜藏族自治州",
    "A银川市|B石嘴山市|C吴忠市|D固原市|E中卫市|F宁夏回族自治区|G宁夏回族自治区|H宁夏回族自治区",
};

} // namespace

const PlatePrefixTable &PlatePrefixTable::instance()
{
    static const PlatePrefixTable table;
    return table;
}

char PlatePrefixTable::letterAt(int position)
{
    return position >= 0 && position < Letters ? LetterSequence[position] : '\0';
}

int PlatePrefixTable::positionOf(char letter)
{
    const char *at = letter ? std::strchr(LetterSequence, letter) : nullptr;
    return at ? int(at - LetterSequence) : -1;
}

PlatePrefixTable::PlatePrefixTable()
{
    for (int i = 0; i < Rows; ++i) {
        Row row;
        row.index = i;
        row.abbreviation = QString::fromUtf8(Heads[i][0]);
        row.fullName = QString::fromUtf8(Heads[i][1]);
        if (i < ProvinceRows) {
            for (const QString &entry : QString::fromUtf8(Regions[i]).split(QLatin1Char('|'))) {
                Region r;
                r.letter = char(entry.at(0).toLatin1());
                r.letterPosition = positionOf(r.letter);
                r.name = entry.mid(1);
                row.regions.append(r);
            }
        } else {
            Region r;
            r.name = row.fullName;
            row.regions.append(r);
        }
        m_rows.append(row);
    }
}
