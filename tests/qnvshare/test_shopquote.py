"""The shop-server stand-in charges what the shop quotes: its pricing rule against the cases the
shop's own pricing is tested with, on the stand-in's caste table."""

import unittest

import shopserver


class Quote(unittest.TestCase):
    def test_cases(self):
        # (current caste, days left, chosen caste, period, discount, cost)
        cases = [
            (1, 10, 2, 0, True, 2400 - 322),      # credit 1000 * 10 / 31
            (1, 10, 3, 0, False, 5000 - 322),
            (1, 45, 3, 0, False, 5000 - 1306),    # beyond 31 days: 2700 * 45 / 93
            (1, 31, 3, 0, False, 5000 - 1000),    # 31 days still count by the month
            (1, 32, 3, 0, False, 5000 - 929),
            (2, 10, 3, 1, True, 10400 - 774),     # the credit at caste 2's own 80%
            (2, 186, 3, 0, True, 0),              # a credit beyond the price
            (2, 10, 2, 0, True, 2400),            # a renewal has no credit
            (2, 10, 2, 1, False, 8000),
            (1, 10, 1, 0, True, 1000),            # 100% is no percentage
            (0, 0, 1, 1, True, 2700),
            (0, 50, 3, 1, True, 10400),           # caste 0 has no price to credit
        ]
        for current, days, caste, period, discount, cost in cases:
            with self.subTest(current=current, days=days, caste=caste, period=period,
                              discount=discount):
                self.assertEqual(shopserver.quote(current, days, caste, period, discount), cost)

    def test_division_truncates_toward_zero(self):
        self.assertEqual(shopserver.divide(7, 2), 3)
        self.assertEqual(shopserver.divide(-7, 2), -3)


if __name__ == "__main__":
    unittest.main()
