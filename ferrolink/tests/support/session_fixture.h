/*
 * Gives each test a fresh global cloud session whose transport is this fixture's recording
 * transport and whose token holder is the fake holder. SetUp must reset the session before it
 * installs both. TearDown detaches the transport before the members are destroyed. SignInPlainly
 * fills in the session fields directly, so a test begins signed in without a recorded request.
 * Reply builds the XML envelope that tests queue as canned answers.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "session/cloud_session.h"
#include "support/fake_tokener.h"
#include "support/recording_transport.h"

// Puts a recording transport and a fake token holder into a fresh session for each test.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HarborKestrel::ResetCloudSessionForTests();
        HarborKestrel::SetSessionTransport(&m_transport);
        HarborKestrel::TheCloudSession().m_pTokener = &m_tokener;
    }
    void TearDown() override {
        // The session is global and outlives the fixture; it must not keep pointing at m_transport
        // once that member is gone.
        HarborKestrel::SetSessionTransport(nullptr);
        HarborKestrel::ResetCloudSessionForTests();
    }

    // A signed-in session with plain values.
    void SignInPlainly() {
        auto& session = HarborKestrel::TheCloudSession();
        session.m_strUserId = u"alice";
        session.m_strPasswordDigest = u"9098b617171e5464c43a69093fed6963";
        session.m_strToken = u"tk1";
        session.m_strInfoRelay = u"info.quillory.example";
        session.m_strWebRelay = u"web.quillory.example";
        session.m_strServiceGateway = u"gw.quillory.example";
    }

    // For example, Reply("<id>31</id>") gives the XML declaration followed by
    // <r><status>0</status><id>31</id></r>; a non-zero status string makes an answer that the
    // service refused.
    static std::string Reply(const std::string& strChildren, const std::string& strStatus = "0") {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><status>" + strStatus + "</status>" +
               strChildren + "</r>";
    }

    CRecordingTransport m_transport;
    CFakeTokener m_tokener;
};
