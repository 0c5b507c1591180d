#pragma once
// One decoded data notice on its way from a connection's receive thread to the notice
// window's thread. The holders keep the decoded values by their exact types; a value is taken
// out only as the type that was put in (boost::any_cast throws boost::bad_any_cast otherwise).
//
// Values put into the holders: std::wstring; int32_t or uint32_t; std::vector<std::wstring>
// (texts in the order of their row); std::set<std::wstring>; std::shared_ptr<T> of one record;
// std::vector<std::shared_ptr<T>>; for notice 10194 a std::shared_ptr<CMsgBuffer> holding the
// frame's remaining bytes.

#include <cstdint>
#include <string>

#include <boost/any.hpp>

struct CommandNotice {
    int32_t nId = 0;
    int32_t nParam = 0;
    std::wstring sParam;
    boost::any data1;
    boost::any data2;
    boost::any data3;
};

// The window message that carries a CommandNotice to the hidden window "NoticeWnd".
constexpr unsigned int WM_DATA_NOTICE = 1362;
