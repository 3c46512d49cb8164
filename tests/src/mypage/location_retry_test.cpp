/*
 * Checks the counter that decides what to do after each failed location request, and the texts for
 * the host's failure codes. The first failure starts the repeating request, later ones are
 * counted, and from the twelfth on the answer is to stop and show the dialog. onSuccess returns
 * false before the first failure and true in the cases after one.
 */
#include "mypage/location_retry.h"

#include <gtest/gtest.h>

using Action = mypage::LocationRetry::Action;

TEST(MyPageLocationRetryTest, OneFailureStartsElevenRetriesAndTheTwelfthFailureGivesTheDialog) {
    mypage::LocationRetry retry;
    EXPECT_FALSE(retry.onSuccess());
    EXPECT_EQ(retry.onFailure(), Action::StartRetrying);
    for (int failure = 2; failure <= 11; ++failure)
        EXPECT_EQ(retry.onFailure(), Action::CountOn) << failure;
    // The first failure counts too: 1 plus the 10 in the loop.
    EXPECT_EQ(retry.count(), 11);
    EXPECT_EQ(retry.onFailure(), Action::StopAndShowDialog);
    EXPECT_TRUE(retry.onSuccess());
}

TEST(MyPageLocationRetryTest, ALaterEpisodeCountsOnWithoutNewRetries) {
    mypage::LocationRetry retry;
    EXPECT_EQ(retry.onFailure(), Action::StartRetrying);
    EXPECT_EQ(retry.onFailure(), Action::CountOn);
    EXPECT_TRUE(retry.onSuccess());  // the repeating request is stopped, the count stays
    // Two failures came before the success, so counting resumes at the third and StartRetrying is
    // not given again.
    for (int failure = 3; failure <= 11; ++failure) EXPECT_EQ(retry.onFailure(), Action::CountOn);
    EXPECT_EQ(retry.onFailure(), Action::StopAndShowDialog);
    EXPECT_EQ(retry.onFailure(), Action::StopAndShowDialog);
}

TEST(MyPageLocationRetryTest, EachHostCodeHasItsDialogText) {
    using mypage::locationFailureFromCode;
    using mypage::locationFailureText;
    EXPECT_STREQ(locationFailureText(*locationFailureFromCode(0)),
                 "ネットワークと\n位置情報サービスを\n有効にしてください");
    EXPECT_STREQ(locationFailureText(*locationFailureFromCode(1)),
                 "位置情報サービスを\n有効にしてください");
    EXPECT_STREQ(locationFailureText(*locationFailureFromCode(2)),
                 "ネットワークを\n有効にしてください");
    // Codes outside 0 to 2 give an empty optional, so a caller must check before dereferencing as
    // above.
    EXPECT_EQ(locationFailureFromCode(3), std::nullopt);
    EXPECT_EQ(locationFailureFromCode(-1), std::nullopt);
}
