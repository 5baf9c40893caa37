// An environment variable set for the lifetime of the object; what was there before comes back.
#pragma once

#include <cstdlib>
#include <string>

namespace quillory::test {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* pszName, const std::string& strValue) : m_strName(pszName) {
        if (const char* pszOld = std::getenv(pszName)) {
            m_bHadValue = true;
            m_strOld = pszOld;
        }
        ::setenv(pszName, strValue.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_bHadValue) {
            ::setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        } else {
            ::unsetenv(m_strName.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHadValue = false;
};

}  // namespace quillory::test
